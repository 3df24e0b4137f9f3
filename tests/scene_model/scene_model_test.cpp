// The scene model: camera choice, mesh lookup, start times, clearing, the camera shake and the
// buffer slots a geometry gives back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/camera.h"
#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

// Drives a scene through its public calls and reads back either its fields or the camera that
// SetupCamera fills in. Most tests build a local Scene, so nothing carries over between cases; the
// buffer test at the end uses the shared fixture instead, because it creates device resources.
// AddNamedCamera appends cameras in call order, and that order is the index which the selection
// tests expect. Its names must stay shorter than the field, where strncpy pads the rest with zeros
// and so ends the string.
void AddNamedCamera(Scene* scene, const char* name, float x) {
    SceneCamera camera;
    std::strncpy(camera.name, name, sizeof(camera.name) - 1);
    camera.position = {x, 0.0f, 0.0f};
    scene->cameras.push_back(camera);
}

TEST(SceneModel, SelectCameraIgnoresCaseAndTakesTheLastMatch) {
    struct Case {
        const char* name;
        const char* select;
        int32_t expect;
    } cases[] = {
        {"exact", "Camera01", 0},
        {"lower case", "camera01", 0},
        {"upper case", "CAMERA02", 3},
        {"last of equal names", "Top", 2},
        {"no match keeps the current one", "Side", 1},
        {"prefix is no match", "Camera0", 1},
        {"longer is no match", "Camera011", 1},
        {"empty is no match", "", 1},
    };
    for (const Case& c : cases) {
        Scene scene;
        AddNamedCamera(&scene, "Camera01", 0);
        AddNamedCamera(&scene, "TOP", 1);
        AddNamedCamera(&scene, "top", 2);
        AddNamedCamera(&scene, "Camera02", 3);
        // Starts at 1, which is neither the first camera nor the last, so a failed search that
        // reset the index to 0 would show.
        scene.currentCamera = 1;
        scene.SelectCamera(c.select);
        EXPECT_EQ(scene.currentCamera, c.expect) << c.name;
    }
}

TEST(SceneModel, FindMeshComparesNamesExactly) {
    Scene scene;
    // BOX01 stands at positions 0 and 2, and the search has to return the first, whereas
    // SelectCamera takes the last of equal names.
    const char* names[] = {"BOX01", "*HELPER", "BOX01", "SPHERE"};
    for (const char* name : names) scenetest::MakeSquare(scene.AddMesh(), name, 1.0f, 0xFFFFFFFF);
    struct Case {
        const char* name;
        int expect;  // mesh position, -1 for none
    } cases[] = {{"BOX01", 0}, {"SPHERE", 3}, {"*HELPER", 1}, {"box01", -1}, {"BOX0", -1}, {"BOX011", -1}, {"", -1}};
    for (const Case& c : cases) {
        const Mesh* found = scene.FindMesh(c.name);
        EXPECT_EQ(found, c.expect == -1 ? nullptr : scene.meshes[static_cast<size_t>(c.expect)].get()) << c.name;
    }
    EXPECT_EQ(Scene().FindMesh("BOX01"), nullptr) << "no meshes";
}

TEST(SceneModel, StartTimeReachesEveryObjectAndFieldOfViewController) {
    Scene scene;
    scene.AddMesh();
    scene.lights.emplace_back();
    AddNamedCamera(&scene, "C", 0);
    // The lists are filled beforehand: the test covers objects that already exist when the time is
    // set.
    scene.SetStartTime(12.5f);
    EXPECT_EQ(scene.startTime, 12.5f);
    EXPECT_EQ(scene.meshes[0]->startTime, 12.5f);
    EXPECT_EQ(scene.lights[0].startTime, 12.5f);
    EXPECT_EQ(scene.cameras[0].startTime, 12.5f);
    EXPECT_EQ(scene.cameras[0].fovStartTime, 12.5f);
}

TEST(SceneModel, ClearResetsAllButStartTimeAndOffset) {
    Scene scene;
    scene.AddMesh();
    scene.AddPosRotController();
    scene.AddFloatController();
    scene.lights.emplace_back();
    AddNamedCamera(&scene, "A", 0);
    AddNamedCamera(&scene, "B", 0);
    scene.SelectCamera("B");
    scene.SetStartTime(3.0f);
    scene.SetTimeOffset(-1.5f);
    // The values set from here on differ from the defaults checked after Clear, so a field left
    // untouched would be noticed.
    scene.SetFog(true, 0.2f, 0.8f, 0xFF102030);
    scene.SetViewport(10, 20, 30, 40);
    // The arguments are three amplitudes, the start time and the duration.
    scene.SetNoise(1, 2, 3, 4, 5);
    scene.Clear();
    EXPECT_TRUE(scene.meshes.empty() && scene.lights.empty() && scene.cameras.empty());
    EXPECT_TRUE(scene.posRotControllers.empty() && scene.floatControllers.empty());
    EXPECT_FALSE(scene.fogEnabled);
    EXPECT_EQ(scene.fogStart, 0.0f);
    EXPECT_EQ(scene.fogEnd, 1.0f);
    EXPECT_EQ(scene.fogColor, 0xFFFFFFFFu);
    EXPECT_EQ(scene.x, 0.0f);
    EXPECT_EQ(scene.y, 0.0f);
    EXPECT_EQ(scene.w, 640.0f);
    EXPECT_EQ(scene.h, 480.0f);
    EXPECT_EQ(scene.noiseAmplitude[2], 0.0f);
    EXPECT_EQ(scene.noiseDuration, 0.0f);
    EXPECT_EQ(scene.currentCamera, 0);
    EXPECT_EQ(scene.startTime, 3.0f);
    EXPECT_EQ(scene.timeOffset, -1.5f);
}

TEST(SceneModel, GetPosRotAtUsesTheControllerOrTheStaticPose) {
    Mesh mesh;
    mesh.position = {1, 2, 3};
    mesh.rotation = Quaternion::FromAxisAngle(0.3f, {0, 1, 0});
    Vec3 p;
    Quaternion q;
    mesh.GetPosRotAt(5.0f, &p, &q);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(q.y, mesh.rotation.y);
    PosRotController empty;
    // The controllers are locals of the test, so the mesh may only borrow the pointer and must not
    // delete it.
    mesh.SetController(&empty);
    mesh.GetPosRotAt(5.0f, &p, &q);
    EXPECT_EQ(p.y, 2.0f) << "a controller without samples is no controller";
    PosRotController moves;
    moves.frameRate = 2.0f;
    moves.samples = {{{0, 0, 0}, {}}, {{0, 10, 0}, {}}};
    mesh.SetController(&moves);
    mesh.SetStartTime(1.0f);
    mesh.GetPosRotAt(1.25f, &p, &q);
    // Two samples a second put the second sample 0.5 s after the start. Time 1.25 is 0.25 s after
    // the mesh's start time of 1, half way between y = 0 and y = 10.
    EXPECT_FLOAT_EQ(p.y, 5.0f);
}

// The shake of NOISE 5 0 0 2 given at time 10, measured as the camera's offset.
TEST(SceneModel, NoiseFadesAlongTheRightAxisAndEnds) {
    struct Case {
        const char* name;
        float t;
        // The largest offset allowed at time t. It falls linearly over the two seconds: 5 * (1 -
        // (11 - 10) / 2) = 2.5.
        float limit;
    } cases[] = {{"full at the start", 10.0f, 5.0f}, {"half way", 11.0f, 2.5f}, {"over", 12.0f, 0.0f}};
    for (const Case& c : cases) {
        Scene scene;
        AddNamedCamera(&scene, "C", 0);
        // Turned about z so that the camera's right axis differs from the world's x axis; a shake
        // along world x would fail the checks on the other rows.
        scene.cameras[0].rotation = Quaternion::FromAxisAngle(0.7f, {0, 0, 1});
        scene.SetNoise(5, 0, 0, 10, 2);
        // The stored rotation gets the same quarter turn as the camera's axes, or the rows would
        // not line up with the shake.
        const Matrix3 axes = Quaternion::ToMatrix3(CameraQuarterTurn(scene.cameras[0].rotation));
        float largest = 0.0f;
        // The offset can differ from call to call at the same time, so one call proves little.
        // Many calls test the upper limit and also that the shake comes close to it.
        for (int i = 0; i < 200; ++i) {
            Camera camera;
            ASSERT_EQ(scene.SetupCamera(&camera, c.t), 0);
            // The scene camera stands at the origin, so the position that comes back is the offset
            // itself.
            const Vec3 offset = camera.position;
            // Only along the right axis (row 0).
            EXPECT_NEAR(Dot(offset, axes.row[1]), 0.0f, 1e-4f) << c.name;
            EXPECT_NEAR(Dot(offset, axes.row[2]), 0.0f, 1e-4f) << c.name;
            const float along = std::fabs(Dot(offset, axes.row[0]));
            EXPECT_LE(along, c.limit + 1e-4f) << c.name;
            largest = std::max(largest, along);
            // The first call past the end clears the noise, so further calls would test nothing
            // new.
            if (c.limit == 0.0f) break;
        }
        if (c.limit > 0.0f) {
            EXPECT_GT(largest, 0.8f * c.limit) << c.name;
            EXPECT_EQ(scene.noiseDuration, 2.0f) << c.name;
        } else {
            EXPECT_EQ(scene.noiseDuration, 0.0f) << "the shake is over";
            EXPECT_EQ(scene.noiseAmplitude[0], 0.0f);
        }
    }
}

TEST(SceneModel, NoiseWithUnusableDurationEnds) {
    // Comparisons with NaN are false, so a plain test for elapsed time past the duration would
    // never end the shake. The other value is the smallest positive float: dividing one second by
    // it overflows to infinity.
    for (float duration : {std::nanf(""), -0.0f + 1e-45f}) {
        Scene scene;
        AddNamedCamera(&scene, "C", 0);
        scene.SetNoise(5, 5, 5, 0, duration);
        Camera camera;
        ASSERT_EQ(scene.SetupCamera(&camera, 1.0f), 0);
        EXPECT_TRUE(std::isfinite(camera.position.x) && std::isfinite(camera.position.y));
        EXPECT_EQ(camera.position.x, 0.0f);
        EXPECT_EQ(scene.noiseDuration, 0.0f);
    }
}

TEST(SceneModel, CameraAspectIsFixedAndViewportFromTheScene) {
    Scene scene;
    AddNamedCamera(&scene, "C", 0);
    scene.cameras[0].fov = 60.0f;
    scene.cameras[0].nearZ = 2.0f;
    scene.cameras[0].farZ = 50.0f;
    // This viewport's height over width is 120 / 320 = 0.375, so the 0.75 expected below cannot
    // have been derived from it.
    scene.SetViewport(320, 240, 320, 120);
    Camera camera;
    ASSERT_EQ(scene.SetupCamera(&camera, 0.0f), 0);
    EXPECT_EQ(camera.aspect, 0.75f);
    EXPECT_EQ(camera.fov, 60.0f);
    EXPECT_EQ(camera.nearZ, 2.0f);
    EXPECT_EQ(camera.farZ, 50.0f);
    EXPECT_EQ(camera.w, 320.0f);
    EXPECT_EQ(camera.h, 120.0f);
    // The view rows are rows of the view matrix, forward first.
    EXPECT_EQ(camera.viewRow2.x, camera.GetViewMatrix().m[2][0]);
    EXPECT_EQ(camera.viewRow0.z, camera.GetViewMatrix().m[0][2]);
}

TEST(SceneModel, ClipToScreen) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float x, y, w, h;
        ScreenRect expect;
    } cases[] = {
        {"inside", 10, 20, 30, 40, {10, 20, 30, 40}},
        {"right edge", 600, 0, 100, 480, {600, 0, 40, 480}},
        {"negative", -10, -20, 30, 40, {0, 0, 20, 20}},
        {"nan", nan, nan, nan, nan, {0, 0, 0, 0}},
        {"infinite", -inf, 0, inf, inf, {0, 0, 0, 480}},
        {"beyond", 700, 500, 10, 10, {640, 480, 0, 0}},
        {"huge sum", 3e38f, 0, 3e38f, 1, {640, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Both edges are clamped to the 640 by 480 screen and the size is their difference: 600 +
        // 100 ends at 640 and leaves 40, while -10 + 30 ends at 20 and leaves 20. In the infinite
        // case the right edge is -inf + inf, which is NaN and counts as 0. In the huge case the
        // sum overflows to infinity, so both edges land on 640 and the width is 0.
        const ScreenRect r = ClipToScreen(c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.x, c.expect.x) << c.name;
        EXPECT_EQ(r.y, c.expect.y) << c.name;
        EXPECT_EQ(r.w, c.expect.w) << c.name;
        EXPECT_EQ(r.h, c.expect.h) << c.name;
    }
}

// Brings in the fixture's scene and its set-up and tear-down, which the managed buffers below
// depend on.
class GeometrySlots : public scenetest::SceneFixture {};

TEST_F(GeometrySlots, ClearGivesTheBufferSlotsBack) {
    Mesh* mesh = scene_.AddMesh();
    scenetest::MakeSquare(mesh, "BIG", 1.0f, 0xFFFFFFFF);
    MeshGeometry& g = *mesh->geometry;
    g.vertexBuffer = ResourceManager::CreateVertexBuffer(4 * sizeof(StandardVertex), 0, kStandardVertexFvf,
                                                         D3DPOOL_MANAGED);
    g.indexBuffer = ResourceManager::CreateIndexBuffer(6 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    ASSERT_NE(g.vertexBuffer, -1);
    ASSERT_NE(g.indexBuffer, -1);
    // The slot numbers are copied because Clear destroys the mesh, after which the reference g no
    // longer refers to a live object.
    const int vertexSlot = g.vertexBuffer;
    const int indexSlot = g.indexBuffer;
    scene_.Clear();
    EXPECT_EQ(ResourceManager::GetVertexBuffer(vertexSlot), nullptr);
    EXPECT_EQ(ResourceManager::GetIndexBuffer(indexSlot), nullptr);
    // The fixture checks at tear-down that no device object is left alive.
}

}  // namespace
