// `tessaly scene import` on models nobody here made (the Open Asset Import Library's own test
// models, Debian's assimp-testmodels) and on a small model whose left, right, top and bottom
// are known: each is imported by the program, compiled to its cache by the scene effect and
// drawn through the reference device.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fx_scene/scene_fixture.h"

namespace {

constexpr char kModels[] = "/usr/share/assimp/models/";

class SceneImportModels : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_EQ(system("mkdir -p data/textures data/scenes"), 0);
    }

    // Runs `tessaly scene import MODEL [MORE]` in the demo; its output lands in import.txt.
    int Import(const std::string& model, const std::string& more = "") {
        const char* bin = getenv("TESSALY_BIN");
        EXPECT_NE(bin, nullptr) << "TESSALY_BIN is not set";
        if (!bin) return -1;
        const std::string command = "'" + std::string(bin) + "' scene import '" + model + "' " + more + " >import.txt 2>&1";
        const int status = system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Output() { return scenetest::ReadBytes("import.txt"); }

    // Loads data/scenes/<name>.txt as the scene effect does (building its cache) and draws it.
    std::vector<uint32_t> Draw(const std::string& name, float time) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(effect_.Load((upper + ".TXT").c_str()), 0) << Output();
        EXPECT_TRUE(scenetest::FileExists(("data/scenesbin/" + name + ".3px").c_str())) << "the cache was written";
        effect_.Start(0.0f);
        return Frame(time);
    }

    static int Lit(const std::vector<uint32_t>& pixels) {
        int lit = 0;
        for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0;
        return lit;
    }
};

struct RealModel {
    const char* name;     // test name
    const char* path;     // under the test models
    const char* scene;    // the scene text's name
    size_t textures;      // texture files written
    size_t cameras;       // the model's own cameras (0: "DEFAULT" is made)
    bool animated;        // controllers expected
};

class SceneImportRealModel : public SceneImportModels, public testing::WithParamInterface<RealModel> {};

TEST_P(SceneImportRealModel, ImportsCompilesAndDraws) {
    const RealModel& m = GetParam();
    const std::string path = std::string(kModels) + m.path;
    if (!scenetest::FileExists(path.c_str())) GTEST_SKIP() << path << " is missing: install assimp-testmodels";
    ASSERT_EQ(Import(path), 0) << Output();
    const std::vector<uint32_t> frame = Draw(m.scene, 0.5f);
    EXPECT_GT(Lit(frame), 50) << "the model is seen\n" << Output();
    for (const std::string& message : coretest::Messages()) ADD_FAILURE() << message;
    size_t textures = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/textures")) textures += entry.path().filename().string().rfind(m.scene, 0) == 0;
    EXPECT_EQ(textures, m.textures) << Output();
    Scene& scene = effect_.GetScene();
    EXPECT_EQ(scene.cameras.size(), m.cameras == 0 ? 1 : m.cameras);
    if (m.cameras == 0) {
        EXPECT_STREQ(scene.cameras[0].name, "DEFAULT");
    }
    EXPECT_EQ(!scene.posRotControllers.empty(), m.animated) << Output();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SceneImportRealModel,
    testing::Values(
        RealModel{"GltfTextured", "glTF2/BoxTextured-glTF/BoxTextured.gltf", "boxtextured", 1, 0, false},
        RealModel{"GlbEmbeddedTexture", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "boxtextured", 1, 0, false},
        RealModel{"GltfCameras", "glTF2/cameras/Cameras.gltf", "cameras", 0, 2, false},
        RealModel{"ObjHierarchyJpegTextures", "OBJ/spider.obj", "spider", 4, 0, false},
        RealModel{"ThreeDsTextures", "3DS/test1.3ds", "test1", 3, 0, false},
        RealModel{"ThreeDsAnimated", "3DS/RotatingCube.3DS", "rotatingcube", 0, 0, true},
        RealModel{"ColladaTextureCameraLight", "Collada/duck.dae", "duck", 1, 1, false},
        RealModel{"ColladaAnimation", "Collada/anims_with_full_rotations_between_keys.DAE",
                  "anims_with_full_rotations_between_keys", 0, 0, true},
        RealModel{"Fbx", "FBX/box.fbx", "box", 0, 0, false}),
    [](const testing::TestParamInfo<RealModel>& info) { return info.param.name; });

struct FieldOfView {
    const char* name;
    const char* path;
    const char* scene;
    float degrees;  // the whole horizontal angle the file describes
};

class SceneImportFieldOfView : public SceneImportModels, public testing::WithParamInterface<FieldOfView> {};

// glTF gives a vertical angle and an aspect, COLLADA here too: the engine's camera gets the
// whole horizontal angle.
TEST_P(SceneImportFieldOfView, IsTheWholeHorizontalAngle) {
    const FieldOfView& c = GetParam();
    const std::string path = std::string(kModels) + c.path;
    if (!scenetest::FileExists(path.c_str())) GTEST_SKIP() << path << " is missing: install assimp-testmodels";
    ASSERT_EQ(Import(path), 0) << Output();
    Draw(c.scene, 0.0f);
    ASSERT_FALSE(effect_.GetScene().cameras.empty());
    EXPECT_NEAR(effect_.GetScene().cameras[0].fov, c.degrees, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneImportFieldOfView,
                         testing::Values(FieldOfView{"Gltf", "glTF2/cameras/Cameras.gltf", "cameras", 40.1070f},
                                         FieldOfView{"Collada", "Collada/duck.dae", "duck", 54.4321f}),
                         [](const testing::TestParamInfo<FieldOfView>& info) { return info.param.name; });

struct CameraPlace {
    const char* name;
    const char* path;
    const char* scene;
    size_t camera;     // which of the scene's cameras
    Vec3 position;  // in the engine's axes: the file's (x, y, z) with +Y up is (x, z, y)
    Vec3 forward;   // the way it looks, likewise
};

class SceneImportCameraPlace : public SceneImportModels, public testing::WithParamInterface<CameraPlace> {};

// Each camera stands where its file puts it and looks the way it looks there.
TEST_P(SceneImportCameraPlace, IsWhereTheFileSays) {
    const CameraPlace& c = GetParam();
    const std::string path = std::string(kModels) + c.path;
    if (!scenetest::FileExists(path.c_str())) GTEST_SKIP() << path << " is missing: install assimp-testmodels";
    ASSERT_EQ(Import(path), 0) << Output();
    Draw(c.scene, 0.0f);
    const Scene& scene = effect_.GetScene();
    ASSERT_GT(scene.cameras.size(), c.camera) << Output();
    const SceneCamera& camera = scene.cameras[c.camera];
    const float tolerance = 1e-4f * (1.0f + std::fabs(c.position.x) + std::fabs(c.position.y) + std::fabs(c.position.z));
    EXPECT_NEAR(camera.position.x, c.position.x, tolerance);
    EXPECT_NEAR(camera.position.y, c.position.y, tolerance);
    EXPECT_NEAR(camera.position.z, c.position.z, tolerance);
    const Vec3 forward = Quaternion::ToMatrix3(CameraQuarterTurn(camera.rotation)).row[2];
    EXPECT_NEAR(forward.x, c.forward.x, 1e-4);
    EXPECT_NEAR(forward.y, c.forward.y, 1e-4);
    EXPECT_NEAR(forward.z, c.forward.z, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SceneImportCameraPlace,
    testing::Values(
        // Cameras.gltf: both camera nodes have "translation": [0.5, 0.5, 3.0] and no rotation, so
        // they look down the file's -Z.
        CameraPlace{"GltfTranslation", "glTF2/cameras/Cameras.gltf", "cameras", 0, {0.5f, 3.0f, 0.5f}, {0, -1, 0}},
        CameraPlace{"GltfTranslationSecond", "glTF2/cameras/Cameras.gltf", "cameras", 1, {0.5f, 3.0f, 0.5f}, {0, -1, 0}},
        // 2CylinderEngine.glb: node 81's "matrix" ends in the translation 1005.9874, 766.3171,
        // 953.3456; its third column, (0.6246952, 0.4685211, 0.6246950), is the camera's +Z.
        CameraPlace{"GltfMatrix", "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", "2cylinderengine", 0,
                    {1005.9874f, 953.3456f, 766.3171f}, {-0.6246952f, -0.6246950f, -0.4685211f}},
        // cameras.dae is Z_UP (the library turns it to +Y up: (x, y, z) becomes (x, z, -y)).
        // Camera's matrix has the translation (10, 0, 0) and third column (1, 0, 0);
        // Camera_003's has (0, 5, 0) and third column (0, 1, 0): both look at the origin.
        CameraPlace{"Collada", "Collada/cameras.dae", "cameras", 0, {10, 0, 0}, {-1, 0, 0}},
        CameraPlace{"ColladaThird", "Collada/cameras.dae", "cameras", 2, {0, -5, 0}, {0, 1, 0}},
        // WithCamera.nff: "from 0 3 10", "at 0 0 0", +Y up: the position lies in the camera
        // itself, not in its node.
        CameraPlace{"Nff", "NFF/NFF/WithCamera.nff", "withcamera", 0, {0, 10, 3}, {0, -0.9578263f, -0.2873479f}}),
    [](const testing::TestParamInfo<CameraPlace>& info) { return info.param.name; });

TEST_F(SceneImportModels, AModelWithoutLightsGetsTheDefaultLightsUnlessTurnedOff) {
    const std::string path = std::string(kModels) + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
    if (!scenetest::FileExists(path.c_str())) GTEST_SKIP() << path << " is missing: install assimp-testmodels";
    ASSERT_EQ(Import(path), 0) << Output();
    EXPECT_NE(Output().find("lights: 0 (none in the model: a key and a fill light added)"), std::string::npos) << Output();
    Draw("boxtextured", 0.0f);
    EXPECT_EQ(effect_.GetScene().lights.size(), 2u);

    ASSERT_EQ(Import(path, "--no-default-lights"), 0) << Output();
    EXPECT_NE(Output().find("lights: 0 (drawn unlit)"), std::string::npos) << Output();
    Draw("boxtextured", 0.0f);
    EXPECT_TRUE(effect_.GetScene().lights.empty());
}

TEST_F(SceneImportModels, AFileTheLibraryCannotReadEndsTheCommandWithItsReason) {
    std::ofstream("broken.gltf") << "{ \"asset\": { \"version\": \"2.0\" }, \"meshes\": [ { ";
    EXPECT_EQ(Import("broken.gltf"), 1);
    EXPECT_NE(Output().find("tessaly scene: cannot import broken.gltf: "), std::string::npos) << Output();
    EXPECT_FALSE(scenetest::FileExists("data/scenes/broken.txt"));
}

TEST_F(SceneImportModels, BadArgumentsEndTheCommandWithAReason) {
    struct Case {
        const char* model;
        const char* out;
        const char* message;
    };
    std::ofstream("model.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const Case cases[] = {
        {"nothere.obj", "", "tessaly scene: cannot open nothere.obj\n"},
        {"model.obj", "elsewhere/model.txt", "must lie in the data/scenes/ folder of a demo, where the engine finds it\n"},
    };
    const char* bin = getenv("TESSALY_BIN");
    ASSERT_NE(bin, nullptr);
    for (const Case& c : cases) {
        const std::string command = "'" + std::string(bin) + "' scene import " + c.model + " " + c.out + " >import.txt 2>&1";
        const int status = system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.model;
        const std::string out = Output();
        EXPECT_EQ(out.size() >= strlen(c.message) ? out.substr(out.size() - strlen(c.message)) : out, c.message);
    }
    EXPECT_FALSE(scenetest::FileExists("elsewhere/model.txt"));
}

// A textured square whose picture (made by ImageMagick) is red above and blue below, with a
// green square to its right, modelled as any right-handed tool writes an OBJ: it must be drawn
// the way the tool shows it from the front, not mirrored and not upside down.
TEST_F(SceneImportModels, AnAsymmetricModelIsSeenTheRightWayRound) {
    ASSERT_EQ(system("mkdir -p model && convert -size 8x4 xc:'#FF0000' -size 8x4 xc:'#0000FF' -append "
                     "model/picture.png"),
              0);
    std::ofstream("model/marks.mtl") << "newmtl picture\nKd 1 1 1\nmap_Kd picture.png\n"
                                        "newmtl green\nKd 0 1 0\n";
    std::ofstream("model/marks.obj") << "mtllib marks.mtl\n"
                                        "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                        "v 1.5 -0.5 0\nv 2.5 -0.5 0\nv 2.5 0.5 0\nv 1.5 0.5 0\n"
                                        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                        "usemtl picture\nf 1/1 2/2 3/3 4/4\n"
                                        "usemtl green\nf 5 6 7 8\n";
    // Unlit, so that each colour shows exactly.
    ASSERT_EQ(Import("model/marks.obj", "--no-default-lights"), 0) << Output();
    const std::vector<uint32_t> frame = Draw("marks", 0.0f);
    // Mean places of each colour on the screen.
    double sum[3][2] = {};
    int count[3] = {};
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint32_t p = At(frame, x, y) & 0xFFFFFF;
            const int which = p == 0xFF0000u ? 0 : p == 0x00FF00u ? 1 : p == 0x0000FFu ? 2 : -1;
            if (which < 0) continue;
            sum[which][0] += x;
            sum[which][1] += y;
            ++count[which];
        }
    }
    ASSERT_GT(count[0], 100);
    ASSERT_GT(count[1], 100);
    ASSERT_GT(count[2], 100);
    const auto mean = [&](int which, int axis) { return sum[which][axis] / count[which]; };
    EXPECT_GT(mean(1, 0), mean(0, 0) + 50) << "green lies right of the picture";
    EXPECT_LT(mean(0, 1), mean(2, 1) - 20) << "the picture's red half is on top";
    EXPECT_NEAR(mean(0, 0), mean(2, 0), 2.0) << "red above blue, not beside it";
}

}  // namespace
