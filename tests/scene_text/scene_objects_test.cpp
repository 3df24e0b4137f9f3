// Scene settings, cameras, lights and controllers as the build keeps them.

#include <cmath>
#include <cstring>

#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

TEST_F(SceneTextTest, FrameRateAndAmbientDefaultWhenAbsent) {
    // The text has a camera and no SCENEINFO, which is enough for a successful read: the frame
    // rate falls back to 30 and the ambient colour to black.
    ASSERT_EQ(Read(SceneText(CameraText())), 0);
    EXPECT_EQ(build_.frameRate, 30);
    EXPECT_EQ(build_.ambient[0], 0.0f);
    EXPECT_EQ(build_.ambient[2], 0.0f);
}

TEST_F(SceneTextTest, FrameRateAndAmbientComeFromSceneInfo) {
    // 25 differs from the default of 30, so the check can tell a value that was read from one that
    // was left alone.
    ASSERT_EQ(Read(SceneText(Tag("SCENEINFO", Tag("FRAMERATE", "25") + Tag("AMBIENT", "0.1 0.2 0.3")) + CameraText())), 0);
    EXPECT_EQ(build_.frameRate, 25);
    // Exact comparison is meant: the text 0.1 has to give the same float as the literal 0.1f.
    EXPECT_EQ(build_.ambient[0], 0.1f);
    EXPECT_EQ(build_.ambient[1], 0.2f);
    EXPECT_EQ(build_.ambient[2], 0.3f);
}

// A string where a number belongs counts as absent, never as its pointer bits; a number of the
// other kind is its value (an integer coordinate reads as that many units).
TEST_F(SceneTextTest, ValuesOfTheWrongKind) {
    // The scene still reads successfully, because the frame rate and the ambient colour are
    // optional. Putting a string into the camera's position instead would fail the whole read.
    ASSERT_EQ(Read(SceneText(Tag("SCENEINFO", Tag("FRAMERATE", "\"25\"") + Tag("AMBIENT", "0.5 \"x\" 0.5")) +
                         Tag("CAMERA", Tag("ID", "1") + Tag("NAME", "Camera01") + Tag("POSITION", "1 0 2") +
                                           Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") +
                                           Tag("NEAR", "1.0") + Tag("FAR", "2.0")))),
              0);
    EXPECT_EQ(build_.frameRate, 30);
    // One string spoils the whole triple: the first component is a readable 0.5 in the text and
    // still ends up as the default 0.
    EXPECT_EQ(build_.ambient[0], 0.0f);
    const SceneCamera& camera = build_.cameras.at(0);
    EXPECT_STREQ(camera.name, "");  // the bare word reads as the number 1
    EXPECT_EQ(camera.position.x, 1.0f);
    EXPECT_EQ(camera.position.y, 0.0f);
    EXPECT_EQ(camera.position.z, 2.0f);
}

TEST_F(SceneTextTest, CamerasKeepTheirFields) {
    // Longer than a camera name may be. The name is cut to its first 255 characters, and the load
    // goes on without an error.
    const std::string longName(300, 'n');
    ASSERT_EQ(Read(SceneText(CameraText("100") +
                         Tag("CAMERA", Tag("ID", "7") + Tag("NAME", "\"" + longName + "\"") +
                                           Tag("POSITION", "4.0 5.0 6.0") + Tag("ROTATION", "0.1 0.2 0.3 0.4") +
                                           Tag("FOV", "45.5") + Tag("NEAR", "2.0") + Tag("FAR", "20.0")) +
                         Tag("CAMERA", Tag("ID", "8") + Tag("POSITION", "0.0 0.0 0.0") +
                                           Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "1.0") +
                                           Tag("NEAR", "1.0") + Tag("FAR", "2.0")))),
              0);
    ASSERT_EQ(build_.cameras.size(), 3u);
    const SceneCamera& first = build_.cameras[0];
    EXPECT_STREQ(first.name, "Camera01");
    EXPECT_EQ(first.position.x, 1.0f);
    EXPECT_EQ(first.position.z, 3.0f);
    EXPECT_EQ(first.rotation.w, 1.0f);
    EXPECT_EQ(first.fov, 60.0f);
    EXPECT_EQ(first.nearZ, 0.5f);
    EXPECT_EQ(first.farZ, 900.0f);
    // No controller in this text names a camera, so both pointers stay null.
    EXPECT_EQ(first.controller, nullptr);
    EXPECT_EQ(first.fovController, nullptr);
    const SceneCamera& second = build_.cameras[1];
    EXPECT_EQ(std::string(second.name), longName.substr(0, 255));
    // The fourth number of ROTATION is w and the first is x.
    EXPECT_EQ(second.rotation.w, 0.4f);
    EXPECT_EQ(second.rotation.x, 0.1f);
    EXPECT_EQ(second.fov, 45.5f);
    // NAME is optional for a camera, and leaving it out gives an empty string.
    EXPECT_STREQ(build_.cameras[2].name, "");
    // The lookup turns an ID from the text into the camera's place in the vector, which follows
    // the order in the text: 100, 7 and 8 are at 0, 1 and 2.
    EXPECT_EQ(build_.cameraIds.Find(100), 0);
    EXPECT_EQ(build_.cameraIds.Find(7), 1);
    EXPECT_EQ(build_.cameraIds.Find(8), 2);
}

// One light and the device record expected for it. The tags are appended after a fixed ID of 9, so
// a row holds everything else the light needs, its position included.
struct LightCase {
    const char* name;
    std::string tags;
    D3DLIGHTTYPE type;
    // All zero for point lights, even though the rows give them a rotation.
    float direction[3];
    // The colour as written. The multiplier does not scale it and shows up in the attenuation
    // instead.
    float color[3];
    // Without a far attenuation this is 1 / multiplier: 2.0 gives 0.5 and 4.0 gives 0.25. With a
    // far attenuation above zero it is 0, and the distance term takes over.
    float attenuation0;
    // With a far attenuation this is 1 / multiplier / (far * 0.15). For multiplier 2 and far 100
    // that is 0.5 / 15, about 0.033. A far attenuation of 0 counts as absent, which also keeps it
    // out of the division.
    float attenuation1;
};

std::vector<LightCase> LightCases() {
    // Shared by all rows. The identity rotation makes the expected direction of the directional
    // lights easy to work out by hand.
    const std::string at = Tag("POSITION", "1.0 2.0 3.0") + Tag("ROTATION", "0.0 0.0 0.0 1.0");
    // The identity turned a quarter about x looks down -y.
    return {
        {"Omni", Tag("TYPE", "\"OMNI\"") + at, D3DLIGHT_POINT, {0, 0, 0}, {1, 1, 1}, 1.0f, 0.0f},
        {"Directional", Tag("TYPE", "\"DIRECTIONAL\"") + at, D3DLIGHT_DIRECTIONAL, {0, -1, 0}, {1, 1, 1}, 1.0f, 0.0f},
        {"TargetDirectional", Tag("TYPE", "\"TDIRECTIONAL\"") + at, D3DLIGHT_DIRECTIONAL, {0, -1, 0}, {1, 1, 1},
         1.0f, 0.0f},
        {"SpotIsAPointLight", Tag("TYPE", "\"SPOT\"") + at, D3DLIGHT_POINT, {0, 0, 0}, {1, 1, 1}, 1.0f, 0.0f},
        {"NoTypeIsAPointLight", at, D3DLIGHT_POINT, {0, 0, 0}, {1, 1, 1}, 1.0f, 0.0f},
        {"LowerCaseWordIsAPointLight", Tag("TYPE", "\"directional\"") + at, D3DLIGHT_POINT, {0, 0, 0}, {1, 1, 1},
         1.0f, 0.0f},
        {"ColourAndMultiplier", Tag("TYPE", "\"OMNI\"") + at + Tag("COLOR", "0.5 0.25 1.0") + Tag("MULTIPLIER", "2.0"),
         D3DLIGHT_POINT, {0, 0, 0}, {0.5f, 0.25f, 1.0f}, 0.5f, 0.0f},
        {"FarAttenuation", Tag("TYPE", "\"OMNI\"") + at + Tag("MULTIPLIER", "2.0") + Tag("FARATTENUATION", "100.0"),
         D3DLIGHT_POINT, {0, 0, 0}, {1, 1, 1}, 0.0f, 1.0f / 2.0f / (100.0f * 0.15f)},
        {"FarAttenuationZeroIsIgnored",
         Tag("TYPE", "\"OMNI\"") + at + Tag("MULTIPLIER", "4.0") + Tag("FARATTENUATION", "0.0"), D3DLIGHT_POINT,
         {0, 0, 0}, {1, 1, 1}, 0.25f, 0.0f},
    };
}

class LightTest : public SceneTextTest, public testing::WithParamInterface<LightCase> {};

// Checks the complete record for each row, so that a field a light type does not use is still
// known to hold a fixed value.
TEST_P(LightTest, LightsFillTheDeviceRecord) {
    const LightCase& c = GetParam();
    // The scene's ambient colour is set because each light carries a copy of it in its own record.
    ASSERT_EQ(Read(SceneText(Tag("SCENEINFO", Tag("AMBIENT", "0.1 0.2 0.3")) + CameraText() +
                         Tag("LIGHT", Tag("ID", "9") + c.tags))),
              0)
        << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(build_.lights.size(), 1u);
    const D3DLIGHT8& light = build_.lights[0].light;
    EXPECT_EQ(light.Type, c.type);
    EXPECT_EQ(light.Position.x, 1.0f);
    EXPECT_EQ(light.Position.z, 3.0f);
    // The direction is calculated by turning a vector, so it gets a small tolerance; values copied
    // from the text are compared exactly.
    EXPECT_NEAR(light.Direction.x, c.direction[0], 1e-6f);
    EXPECT_NEAR(light.Direction.y, c.direction[1], 1e-6f);
    EXPECT_NEAR(light.Direction.z, c.direction[2], 1e-6f);
    EXPECT_EQ(light.Diffuse.r, c.color[0]);
    EXPECT_EQ(light.Diffuse.g, c.color[1]);
    EXPECT_EQ(light.Diffuse.b, c.color[2]);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    // Specular takes the same colour as diffuse.
    EXPECT_EQ(light.Specular.g, c.color[1]);
    EXPECT_EQ(light.Ambient.r, 0.1f);
    EXPECT_EQ(light.Ambient.b, 0.3f);
    EXPECT_EQ(light.Ambient.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Attenuation0, c.attenuation0);
    EXPECT_FLOAT_EQ(light.Attenuation1, c.attenuation1);
    EXPECT_EQ(light.Attenuation2, 0.0f);
    // The range is the same for all rows, also with FARATTENUATION given: that tag works through
    // Attenuation1 and does not shorten the range.
    EXPECT_EQ(light.Range, 1000000.0f);
    // The cone fields stay 0 for the SPOT row too, since it is built as a point light.
    EXPECT_EQ(light.Falloff, 0.0f);
    EXPECT_EQ(light.Theta, 0.0f);
    EXPECT_EQ(light.Phi, 0.0f);
    EXPECT_EQ(build_.lightIds.Find(9), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LightTest, testing::ValuesIn(LightCases()),
                         [](const testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

// The type is passed with its own quotes, as the text needs a string there; owner and samples go
// in as bare numbers.
std::string Controller(const std::string& type, const std::string& owner, const std::string& samples) {
    return Tag("CONTROLLER", Tag("TYPE", type) + Tag("OWNERID", owner) + Tag("DATA", Tag("SAMPLES", samples)));
}

// q, -q, q, -q: the stored rotations all agree with the first, positions untouched.
TEST_F(SceneTextTest, PosRotSamplesAreTurnedToTheSideOfTheSampleBefore) {
    // A quaternion and its negative are the same rotation, but blending between them would take
    // the long way round. The dot product of the first two samples is about -0.999, so the second
    // is negated, and the fourth likewise.
    const std::string samples =
        "0.0 0.0 0.0 0.1 0.2 0.3 0.927 "
        "1.0 1.0 1.0 -0.1 -0.2 -0.3 -0.927 "
        "2.0 2.0 2.0 0.1 0.2 0.3 0.927 "
        "3.0 3.0 3.0 -0.1 -0.2 -0.3 -0.927 "
        "9.0 9.0 9.0";  // an incomplete sample is left out
    ASSERT_EQ(Read(SceneText(Tag("SCENEINFO", Tag("FRAMERATE", "25")) + CameraText() +
                         Controller("\"POSROT\"", "100", samples))),
              0);
    ASSERT_EQ(build_.posRotControllers.size(), 1u);
    const PosRotController& controller = *build_.posRotControllers[0].controller;
    EXPECT_EQ(build_.posRotControllers[0].ownerId, 100);
    EXPECT_EQ(controller.frameRate, 25.0f);
    // The text holds 31 numbers: four samples of seven, with three left over.
    ASSERT_EQ(controller.SampleCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(controller.samples[i].position.x, static_cast<float>(i));
        EXPECT_EQ(controller.samples[i].rotation.w, 0.927f) << i;
        EXPECT_EQ(controller.samples[i].rotation.x, 0.1f) << i;
        EXPECT_EQ(controller.samples[i].rotation.y, 0.2f) << i;
        EXPECT_EQ(controller.samples[i].rotation.z, 0.3f) << i;
    }
    // The camera points at the controller object that the build owns, so the same address is
    // expected and not an equal copy.
    EXPECT_EQ(build_.cameras[0].controller, &controller);
}

// Each sample is compared with the corrected one before it, not with the text's.
TEST_F(SceneTextTest, TheSignFixRunsOnTheCorrectedSamples) {
    // Sample 1 has a dot product of -0.8 with sample 0 and becomes (0, 0, -0.6, 0.8). Sample 2
    // against that gives -0.36 + 0.64 = 0.28 and stays. Against the uncorrected sample 1 it would
    // be 0.36 - 0.64 = -0.28, and it would be flipped wrongly.
    const std::string samples =
        "0.0 0.0 0.0 0.0 0.0 0.0 1.0 "
        "0.0 0.0 0.0 0.0 0.0 0.6 -0.8 "
        "0.0 0.0 0.0 0.0 0.0 0.6 0.8 ";
    ASSERT_EQ(Read(SceneText(CameraText() + Controller("\"POSROT\"", "5", samples))), 0);
    const PosRotController& controller = *build_.posRotControllers.at(0).controller;
    EXPECT_EQ(controller.samples[1].rotation.w, 0.8f);
    EXPECT_EQ(controller.samples[1].rotation.z, -0.6f);
    EXPECT_EQ(controller.samples[2].rotation.w, 0.8f);
    EXPECT_EQ(controller.samples[2].rotation.z, 0.6f);
    EXPECT_EQ(controller.frameRate, 30.0f);
    EXPECT_EQ(build_.posRotControllers[0].ownerId, 5);
    // Owner 5 matches no object here. The controller is kept with its owner ID, the read succeeds,
    // and the camera stays without one.
    EXPECT_EQ(build_.cameras[0].controller, nullptr);
}

TEST_F(SceneTextTest, FloatControllersDriveTheCameraFieldOfView) {
    // Five controllers go in and three are kept. The SCALE one and the one without a TYPE are
    // passed over without failing the read.
    ASSERT_EQ(Read(SceneText(Tag("SCENEINFO", Tag("FRAMERATE", "12")) + CameraText("100") + CameraText("200") +
                         Tag("LIGHT", Tag("ID", "100") + Tag("POSITION", "0.0 0.0 0.0")) +
                         Controller("\"FLOAT\"", "200", "30.0 40.0 50.0") + Controller("\"FLOAT\"", "300", "1.0") +
                         Controller("\"POSROT\"", "100", "1.0 2.0 3.0 0.0 0.0 0.0 1.0") +
                         Controller("\"SCALE\"", "100", "1.0") +
                         Tag("CONTROLLER", Tag("OWNERID", "100") + Tag("DATA", Tag("SAMPLES", "1.0"))))),
              0);
    ASSERT_EQ(build_.floatControllers.size(), 2u);
    const FloatController& fov = *build_.floatControllers[0].controller;
    EXPECT_EQ(fov.samples, (std::vector<float>{30.0f, 40.0f, 50.0f}));
    EXPECT_EQ(fov.frameRate, 12);
    EXPECT_EQ(build_.floatControllers[0].ownerId, 200);
    // Owner 200 is the second camera, so the track lands at index 1 and the first camera keeps its
    // fixed field of view.
    EXPECT_EQ(build_.cameras[1].fovController, &fov);
    EXPECT_EQ(build_.cameras[0].fovController, nullptr);
    EXPECT_EQ(build_.floatControllers[1].ownerId, 300);
    // The position-rotation track goes to every object of ID 100: the camera and the light.
    ASSERT_EQ(build_.posRotControllers.size(), 1u);
    EXPECT_EQ(build_.cameras[0].controller, build_.posRotControllers[0].controller.get());
    // Cameras and lights may share an ID. Both point at the one controller, which stays owned by
    // posRotControllers, so the build must outlive these pointers.
    EXPECT_EQ(build_.lights[0].controller, build_.posRotControllers[0].controller.get());
}

}  // namespace
