// Scenes drawn on the reference device: what reaches the screen, the depth reset, lights, fog,
// culling, hidden meshes and the hierarchy.

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/voxel_hand_off.h"
#include "scene_fixture.h"

namespace {

using scenetest::MakeSquare;
using scenetest::SceneFixture;

// Pixel gives back a colour without alpha, so kBlue is written that way and matches the default
// background 0xFF0000FF. kGreen is a vertex colour and carries its alpha, which is why the checks
// spell out 0x00FF00 instead of using kGreen.
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

class SceneDrawTest : public SceneFixture {};

TEST_F(SceneDrawTest, SquareInFrontOfTheCameraShowsItsVertexColour) {
    AddCamera();
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    const std::vector<uint32_t> frame = DrawFrame(0.0f);
    // 90 degrees at distance 10: the half-width 2 covers a fifth of the half screen.
    EXPECT_EQ(Pixel(frame, 320, 240), 0x00FF00u);
    // Half the screen is 320 pixels for 10 units at this distance, so the edge lies 2 x 32 = 64
    // pixels from the centre: 60 is still inside, 70 is outside.
    EXPECT_EQ(Pixel(frame, 320 + 60, 240 - 60), 0x00FF00u);
    EXPECT_EQ(Pixel(frame, 320 + 70, 240), kBlue);
    EXPECT_EQ(Pixel(frame, 10, 10), kBlue);
}

TEST_F(SceneDrawTest, NoCameraDrawsNothing) {
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    // The clear flag is set on purpose: without a camera the scene must return before it paints
    // the viewport black, so the background stays blue.
    const std::vector<uint32_t> frame = DrawFrame(0.0f, 0xFF0000FF, true);
    EXPECT_EQ(Pixel(frame, 320, 240), kBlue);
    Camera camera;
    EXPECT_EQ(scene_.SetupCamera(&camera, 0.0f), -1);
}

// Depth set to the near value everywhere: only where the scene resets it can the square show.
TEST_F(SceneDrawTest, DepthIsResetOnlyInsideTheViewport) {
    AddCamera();
    // At 32 pixels per unit the wall reaches 960 pixels from the centre, past every screen edge. A
    // blue pixel can then only mean that the depth test refused the wall there, not that the wall
    // was too small.
    AddSquare("WALL", {0.0f, 0.0f, 0.0f}, 30.0f, kGreen);
    struct Case {
        const char* name;
        float x, y, w, h;
        bool clearColor;
        int px, py;
        uint32_t expect;
    } cases[] = {
        {"full screen", 0, 0, 640, 480, false, 100, 100, 0x00FF00},
        {"lower right quarter inside", 320, 240, 320, 240, false, 500, 400, 0x00FF00},
        {"lower right quarter, upper left keeps earlier drawing", 320, 240, 320, 240, false, 100, 100, kBlue},
        {"outside the viewport stays", 0, 0, 320, 240, false, 500, 400, kBlue},
    };
    for (const Case& c : cases) {
        scene_.SetViewport(c.x, c.y, c.w, c.h);
        SetTime(0.0f);
        // DrawFrame can't serve here because it clears the depth itself. With depth 0, the nearest
        // value, a less-or-equal test refuses the wall at depth 0.909 until the scene resets the
        // depth. The colour flag is false in each case, so blue marks pixels the scene left alone.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 0.0f, 0);
        device_->BeginScene();
        scene_.Draw(c.clearColor);
        device_->EndScene();
        EXPECT_EQ(Pixel(BackBuffer(), c.px, c.py), c.expect) << c.name;
    }
}

TEST_F(SceneDrawTest, ClearColorPaintsTheViewportBlack) {
    AddCamera();
    // In a viewport 320 pixels wide the half-width 0.5 covers 160 x 0.5 / 10 = 8 pixels around its
    // centre. The two black samples near the corners therefore see the cleared background and not
    // the square.
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 0.5f, kGreen);
    scene_.SetViewport(320, 240, 320, 240);
    const std::vector<uint32_t> frame = DrawFrame(0.0f, 0xFF0000FF, true);
    EXPECT_EQ(Pixel(frame, 630, 470), 0x000000u);
    EXPECT_EQ(Pixel(frame, 330, 250), 0x000000u);
    EXPECT_EQ(Pixel(frame, 310, 230), kBlue);
    // The projection keeps its shape: the viewport's centre shows the square.
    EXPECT_EQ(Pixel(frame, 480, 360), 0x00FF00u);
}

TEST_F(SceneDrawTest, UnsafeViewportsAreClippedToTheScreen) {
    AddCamera();
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, infinite, huge and negative rectangles, then one that runs over the lower right corner
    // and one that starts beyond it. The check reads the viewport back from the device after
    // drawing, since that is where an unclipped rectangle would end up.
    const float viewports[][4] = {{nan, nan, nan, nan}, {0, 0, inf, inf}, {-1e30f, -5, 1e30f, 1e38f},
                                  {600, 400, 1e9f, 1e9f}, {700, 500, 10, 10}};
    for (const auto& v : viewports) {
        scene_.SetViewport(v[0], v[1], v[2], v[3]);
        DrawFrame(0.0f, 0xFF0000FF, true);
        D3DVIEWPORT8 vp{};
        device_->GetViewport(&vp);
        EXPECT_LE(vp.X + vp.Width, 640u);
        EXPECT_LE(vp.Y + vp.Height, 480u);
    }
}

TEST_F(SceneDrawTest, HiddenMeshHidesWhatIsAttachedToIt) {
    AddCamera();
    Mesh* hidden = AddSquare("*HELPER", {-5.0f, 0.0f, 0.0f}, 1.0f, kGreen);
    hidden->visible = false;
    Mesh* child = AddSquare("CHILD", {10.0f, 0.0f, 0.0f}, 1.0f, kGreen);
    // The child's x = 10 is local to the parent at x = -5, so it would stand at world x = 5, 160
    // pixels right of the centre. That pixel has to stay blue although the child's own visible
    // flag was never cleared.
    ASSERT_EQ(scene_.SetParent(child, hidden), 0);
    Mesh* shown = AddSquare("SHOWN", {0.0f, 5.0f, 0.0f}, 1.0f, kGreen);
    (void)shown;
    const std::vector<uint32_t> frame = DrawFrame(0.0f);
    EXPECT_EQ(Pixel(frame, 320 - 160, 240), kBlue) << "hidden mesh";
    EXPECT_EQ(Pixel(frame, 320 + 160, 240), kBlue) << "its child";
    EXPECT_EQ(Pixel(frame, 320, 240 - 160), 0x00FF00u) << "a visible mesh";
    EXPECT_EQ(scene_.FindMesh("*HELPER"), hidden) << "still found by name";
}

TEST_F(SceneDrawTest, ChildIsPlacedThroughItsParent) {
    AddCamera();
    // The parent turns a quarter about z and stands at x = 3: the child's local x = 4 becomes
    // world y = 4 about the parent.
    Mesh* parent = AddSquare("PARENT", {3.0f, 0.0f, 0.0f}, 0.5f, 0xFFFF0000);
    parent->rotation = Quaternion::FromAxisAngle(1.5707963f, {0.0f, 0.0f, 1.0f});
    Mesh* child = AddSquare("CHILD", {4.0f, 0.0f, 0.0f}, 0.5f, kGreen);
    ASSERT_EQ(scene_.SetParent(child, parent), 0);
    // The same time is drawn three times: if a frame built the world position on the result of the
    // frame before, the second or third pass would move the child away from (3, 4).
    for (int frame = 0; frame < 3; ++frame) {
        const std::vector<uint32_t> pixels = DrawFrame(0.0f);
        EXPECT_NEAR(child->worldPosition.x, 3.0f, 1e-5f) << frame;
        EXPECT_NEAR(child->worldPosition.y, 4.0f, 1e-5f) << frame;
        // 32 pixels per unit at this distance; screen y grows downwards.
        EXPECT_EQ(Pixel(pixels, 320 + 96, 240 - 128), 0x00FF00u) << "static children do not drift, frame " << frame;
        EXPECT_EQ(Pixel(pixels, 320 + 96, 240), 0xFF0000u) << frame;
    }
    // The child's local matrix comes first and the parent's world matrix second. Swapping them
    // would turn the parent's offset by the child's rotation instead of the child's offset by the
    // parent's.
    const Matrix4 expect = Matrix4::Multiply(Matrix4::FromPosRot(child->position, child->rotation), parent->world);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(child->world.m[i][j], expect.m[i][j]);
    }
}

TEST_F(SceneDrawTest, AnimatedChildMovesAtTheSceneTime) {
    AddCamera();
    Mesh* parent = AddSquare("PARENT", {0.0f, 0.0f, 0.0f}, 0.5f, 0xFFFF0000);
    Mesh* child = AddSquare("CHILD", {0.0f, 0.0f, 0.0f}, 0.5f, kGreen);
    ASSERT_EQ(scene_.SetParent(child, parent), 0);
    PosRotController* moves = scene_.AddPosRotController();
    moves->frameRate = 1.0f;
    // The last sample only closes the second interval, so the motion runs from 0 to 4 and back to
    // 0 in two seconds.
    moves->samples = {{{0, 0, 0}, {}}, {{4, 0, 0}, {}}, {{0, 0, 0}, {}}};
    child->SetController(moves);
    scene_.SetStartTime(10.0f);
    // The offset is added to the time since the start: demo time 10 gives 0.5 and x = 2, and 10.5
    // gives 1.0 and x = 4. The second frame is needed because a subtracted offset would give -0.5,
    // which wraps to 1.5 and also yields x = 2; at 10.5 it would yield 0.
    scene_.SetTimeOffset(0.5f);
    DrawFrame(10.0f);
    EXPECT_NEAR(child->worldPosition.x, 2.0f, 1e-4f);
    DrawFrame(10.5f);
    EXPECT_NEAR(child->worldPosition.x, 4.0f, 1e-4f);
}

TEST_F(SceneDrawTest, LoopOfParentsIsRefusedAndDrawingEnds) {
    AddCamera();
    Mesh* a = AddSquare("A", {0, 0, 0}, 0.5f, kGreen);
    Mesh* b = AddSquare("B", {1, 0, 0}, 0.5f, kGreen);
    Mesh* c = AddSquare("C", {1, 0, 0}, 0.5f, kGreen);
    EXPECT_EQ(scene_.SetParent(a, a), -1);
    EXPECT_EQ(scene_.SetParent(b, a), 0);
    EXPECT_EQ(scene_.SetParent(c, b), 0);
    EXPECT_EQ(scene_.SetParent(a, c), -1) << "would close a loop";
    // A refused call has to leave both sides as they were: a keeps no parent and still lists just
    // b, and c has gained no child.
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_TRUE(a->attached.size() == 1 && c->attached.empty());
    // Reparenting moves the child between attached lists.
    EXPECT_EQ(scene_.SetParent(c, a), 0);
    EXPECT_TRUE(b->attached.empty());
    EXPECT_EQ(a->attached.size(), 2u);
    // A loop made by hand (the loaders never make one) is cut while drawing.
    b->attached.push_back(a);
    DrawFrame(0.0f);
    // Drawing has to come back from a to b to a. The value also shows where c hangs now: directly
    // under a it stands at x = 1, while through b it would stand at 1 + 1 = 2.
    EXPECT_NEAR(c->worldPosition.x, 1.0f, 1e-5f);
}

TEST_F(SceneDrawTest, MeshOutsideTheFrustumSubmitsNothingButItsChildrenDo) {
    AddCamera();
    Camera camera;
    ASSERT_EQ(scene_.SetupCamera(&camera, 0.0f), 0);
    Mesh* behind = AddSquare("BEHIND", {0.0f, 0.0f, -30.0f}, 1.0f, kGreen);
    Mesh* child = AddSquare("CHILD", {0.0f, 0.0f, 30.0f}, 1.0f, kGreen);
    ASSERT_EQ(scene_.SetParent(child, behind), 0);
    // Mesh::Draw is called directly, without Scene::Draw, so the items stay in the queue and can
    // be counted.
    behind->Draw(&camera, 0.0f);
    EXPECT_EQ(PendingItems(), 1u) << "only the child, in front of the camera";
    // The child stands at the origin: its distance is taken from one unit ahead of the camera.
    EXPECT_FLOAT_EQ(child->geometry->elements[0].sortDistance, 9.0f);
    // Empties the queue before TearDown clears the scene, because the queued item's vertices and
    // indices belong to the child's geometry.
    RenderQueue::Flush();
}

TEST_F(SceneDrawTest, SphereVisibleAgainstEachPlane) {
    AddCamera();
    Camera camera;
    ASSERT_EQ(scene_.SetupCamera(&camera, 0.0f), 0);
    // Centres are in world space with the camera at z = -10, so the near plane is at z = -9 and
    // the far plane at z = 90. The sphere at z = 95 is outside with radius 1 but reaches back to
    // 89 with radius 6. At x = 10.5 the centre is 0.5 / sqrt(2) = 0.35 past the slanted right
    // plane, less than its radius 1. At y = 8.5 the edge is at 7.5, and (8.5 - 7.5) x 0.8 = 0.8
    // exceeds the radius 0.5. The result is 0 for visible and -1 for outside.
    struct Case {
        const char* name;
        Vec3 center;
        float radius;
        int expect;
    } cases[] = {
        {"ahead", {0, 0, 0}, 1, 0},
        {"behind", {0, 0, -20}, 1, -1},
        {"behind but large", {0, 0, -20}, 15, 0},
        {"closer than near", {0, 0, -9.5f}, 0.1f, -1},
        {"past far", {0, 0, 95}, 1, -1},
        {"touching far", {0, 0, 95}, 6, 0},
        {"far left", {-30, 0, 0}, 1, -1},
        {"far right", {30, 0, 0}, 1, -1},
        {"above", {0, 30, 0}, 1, -1},
        {"below", {0, -30, 0}, 1, -1},
        {"straddles the right plane", {10.5f, 0, 0}, 1, 0},
        // The vertical lens is narrower (aspect 0.75): y = 8 at distance 10 is outside.
        {"above the narrower vertical", {0, 8.5f, 0}, 0.5f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(camera.SphereVisible(c.center, c.radius), c.expect) << c.name;
}

TEST_F(SceneDrawTest, OnlyTheFirstEightLightsAreUsed) {
    AddCamera();
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, 0xFFFFFFFF);
    // Eight dark lights, then two white ones that must be ignored.
    for (int i = 0; i < 10; ++i) {
        SceneLight light;
        light.light.Type = D3DLIGHT_DIRECTIONAL;
        // The direction is the same for all ten and strikes the front of the square, so brightness
        // alone tells them apart: a black centre means that lights 8 and 9 had no effect.
        const float v = i < 8 ? 0.0f : 1.0f;
        light.light.Diffuse = {v, v, v, 1.0f};
        light.light.Direction = {0.0f, 0.0f, 1.0f};
        scene_.lights.push_back(light);
    }
    D3DReference::EnableCallLog(device_, true);
    const std::vector<uint32_t> frame = DrawFrame(0.0f);
    EXPECT_EQ(Pixel(frame, 320, 240), 0x000000u);
    EXPECT_EQ(Calls("SetLight").size(), 8u);
    const std::vector<std::string> enables = Calls("LightEnable");
    // One call for each of the eight slots, in rising order. The log is compared as text, so a
    // change in its wording breaks this check too.
    ASSERT_EQ(enables.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(enables[i], "LightEnable " + std::to_string(i) + " 1");
    D3DReference::EnableCallLog(device_, false);

    // With the white light among the first eight the square is lit.
    scene_.lights[3].light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(Pixel(DrawFrame(0.0f), 320, 240), 0xFFFFFFu);
}

TEST_F(SceneDrawTest, LightsPastTheSceneListAreDisabled) {
    AddCamera();
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, 0xFFFFFFFF);
    // Three default lights are enough, as the pixels are not looked at here. The slots 3 to 7 must
    // be switched off explicitly, since a device light stays enabled until it is disabled, and one
    // from an earlier scene would shine on.
    scene_.lights.resize(3);
    D3DReference::EnableCallLog(device_, true);
    DrawFrame(0.0f);
    const std::vector<std::string> enables = Calls("LightEnable");
    D3DReference::EnableCallLog(device_, false);
    ASSERT_EQ(enables.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(enables[i], "LightEnable " + std::to_string(i) + (i < 3 ? " 1" : " 0"));
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_AMBIENT), 0u);
}

TEST_F(SceneDrawTest, NoLightsDrawsUnlitAndLightsOff) {
    AddCamera();
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, 0xFF808080);
    // Mid grey must come through unchanged. With lighting on and no lights the square would turn
    // black.
    EXPECT_EQ(Pixel(DrawFrame(0.0f), 320, 240), 0x808080u);
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_FOGENABLE), 0u);
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
    // 15 is the sum of the four channel bits, 1 + 2 + 4 + 8: red, green, blue and alpha are
    // written.
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_COLORWRITEENABLE), 15u);
}

TEST_F(SceneDrawTest, AnimatedLightFollowsItsController) {
    AddCamera();
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, 0xFFFFFFFF);
    SceneLight light;
    light.light.Type = D3DLIGHT_DIRECTIONAL;
    light.light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.light.Direction = {0.0f, 0.0f, -1.0f};  // from behind the square: dark
    PosRotController* turn = scene_.AddPosRotController();
    turn->frameRate = 1.0f;
    // Stored like a camera: after the quarter turn this looks down +z, onto the square's front.
    turn->samples = {{{1, 2, 3}, scenetest::LookDownZ()}, {{1, 2, 3}, scenetest::LookDownZ()}};
    // The controller has to be set before push_back, which stores a copy of the light. From then
    // on the scene animates its own copy, so the checks below read scene_.lights[0] and not the
    // local variable.
    light.SetController(turn);
    scene_.lights.push_back(light);
    EXPECT_EQ(Pixel(DrawFrame(0.0f), 320, 240), 0xFFFFFFu);
    EXPECT_NEAR(scene_.lights[0].light.Direction.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(scene_.lights[0].light.Position.y, 2.0f);
}

TEST_F(SceneDrawTest, TableFogUsesDepthFromNearToFar) {
    AddCamera();
    // z = 0 is 10 units from the camera: depth (100 / 99) (1 - 1 / 10) = 0.909.
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    // Start and end are depths from 0 to 1, not distances. Were the distance 10 used instead, the
    // first case would be fully fogged, because 10 lies past its end of 1.0.
    struct Case {
        const char* name;
        float start, end;
        uint32_t expect;
    } cases[] = {
        {"before the fog", 0.95f, 1.0f, 0x00FF00},
        {"wholly fogged", 0.0f, 0.5f, 0xFF0000},
    };
    for (const Case& c : cases) {
        scene_.SetFog(true, c.start, c.end, 0xFFFF0000);
        EXPECT_EQ(Pixel(DrawFrame(0.0f), 320, 240), c.expect) << c.name;
    }
    // The square's depth 0.909 is the middle of this range: (1.009 - 0.909) / 0.2 = 0.5, so half
    // of the green stays and half of the red fog is added, about 128 in each channel.
    scene_.SetFog(true, 0.809f, 1.009f, 0xFFFF0000);
    const uint32_t half = Pixel(DrawFrame(0.0f), 320, 240);
    EXPECT_NEAR(coretest::Channel(half, 16), 128, 8);
    EXPECT_NEAR(coretest::Channel(half, 8), 128, 8);
}

TEST_F(SceneDrawTest, FieldOfViewControllerOverridesTheFixedOne) {
    // The reference points into scene_.cameras and holds only until another camera is added, as
    // the vector may then move its elements.
    SceneCamera& camera = AddCamera();
    FloatController* zoom = scene_.AddFloatController();
    zoom->frameRate = 1;
    zoom->samples = {90.0f, 30.0f};
    // The fixed angle is 90 as well, so the first frame looks the same with or without the
    // controller. The second frame decides: at 30 degrees the half-width covers 2 / (10 x tan 15°)
    // x 320, about 239 pixels, and offset 70 falls inside.
    camera.fovController = zoom;
    scene_.SetStartTime(0.0f);
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    EXPECT_EQ(Pixel(DrawFrame(0.0f), 320 + 70, 240), kBlue);
    // 30 degrees: the square spans far more of the screen.
    EXPECT_EQ(Pixel(DrawFrame(1.0f), 320 + 70, 240), 0x00FF00u);
}

TEST_F(SceneDrawTest, LeavesIdentityWorldAndItsViewAndProjection) {
    // Camera and square both stand off the origin, so the view has a translation and the square
    // needs a world matrix other than identity. A world matrix left behind after drawing would
    // show up below.
    AddCamera("Cam", {1.0f, 2.0f, -10.0f});
    AddSquare("PLANE", {3.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    DrawFrame(0.0f);
    Camera camera;
    // Sets the camera up again for the same time. The comparison below is exact, so this path and
    // the one in Draw have to compute the same bits.
    ASSERT_EQ(scene_.SetupCamera(&camera, 0.0f), 0);
    D3DMATRIX world{}, view{}, projection{};
    device_->GetTransform(D3DTS_WORLD, &world);
    device_->GetTransform(D3DTS_VIEW, &view);
    device_->GetTransform(D3DTS_PROJECTION, &projection);
    const D3DMATRIX expectView = camera.GetViewMatrix().ToD3D();
    const D3DMATRIX expectProjection = camera.GetProjectionMatrix().ToD3D();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(world.m[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(view.m[i][j], expectView.m[i][j]);
            EXPECT_EQ(projection.m[i][j], expectProjection.m[i][j]);
        }
    }
}

TEST_F(SceneDrawTest, RenderLayerGetsTheSceneCamera) {
    AddCamera("Cam", {1.0f, 2.0f, -10.0f});
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    DrawFrame(0.0f);
    const CameraView* view = GetCurrentCamera();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->position[0], 1.0f);
    EXPECT_FLOAT_EQ(view->position[1], 2.0f);
    // Forward (row 2) is +z.
    EXPECT_NEAR(view->rotation._33, 1.0f, 1e-5f);
}

// Lenses and poses from a damaged file or a script: the frame survives them, and shows either
// the square as a sound lens draws it or nothing at all, never stray pixels.
TEST_F(SceneDrawTest, DegenerateCamerasDrawSafely) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    enum class Shows { TheSquare, Nothing, TheSquareOrNothing };
    // With near equal to far the depth scale far / (far - near) divides by zero, so that case
    // accepts either outcome. With the distances swapped the depth is 1 / (1 - 100) x (1 - 100 /
    // 10) = 0.091, still between 0 and 1, and the screen position does not depend on the clip
    // distances.
    struct Case {
        const char* name;
        float fov, nearZ, farZ;
        Vec3 position;
        Shows shows;
    } cases[] = {
        // The square stands exactly at the one depth such a lens has.
        {"near equals far", 90, 10, 10, {0, 0, -10}, Shows::TheSquareOrNothing},
        {"zero field of view", 0, 1, 100, {0, 0, -10}, Shows::Nothing},
        {"half turn field of view", 180, 1, 100, {0, 0, -10}, Shows::Nothing},
        {"nan field of view", nan, 1, 100, {0, 0, -10}, Shows::Nothing},
        // Swapped clip distances still map the square's depth into the range: the lens is unchanged.
        {"far before near", 90, 100, 1, {0, 0, -10}, Shows::TheSquare},
        {"nan position", 90, 1, 100, {nan, 0, -10}, Shows::Nothing},
        {"infinite position", 90, 1, 100, {0, inf, -10}, Shows::Nothing},
        {"huge position", 90, 1, 100, {3e38f, -3e38f, 3e38f}, Shows::Nothing},
    };
    AddSquare("PLANE", {0.0f, 0.0f, 0.0f}, 2.0f, kGreen);
    SceneCamera& camera = AddCamera();
    // A frame from the sound lens, taken before the loop changes the camera, serves as the
    // reference for whole-frame comparison.
    const std::vector<uint32_t> square = DrawFrame(0.0f);
    ASSERT_EQ(Pixel(square, 320, 240), 0x00FF00u);
    for (const Case& c : cases) {
        // Each case sets all four values, so nothing from the case before carries over.
        camera.fov = c.fov;
        camera.nearZ = c.nearZ;
        camera.farZ = c.farZ;
        camera.position = c.position;
        const std::vector<uint32_t> frame = DrawFrame(0.0f);
        // Has to stop the test when it fails, as the next lines read frame[0] and compare whole
        // frames.
        ASSERT_EQ(frame.size(), 640u * 480u) << c.name;
        // Empty means that every pixel equals the first and that the first is the background.
        // Counting alone would also accept a screen filled with some other colour.
        const bool empty = std::count(frame.begin(), frame.end(), frame[0]) == static_cast<long>(frame.size()) &&
                           Pixel(frame, 0, 0) == kBlue;
        const bool asSound = frame == square;
        switch (c.shows) {
            case Shows::TheSquare:
                EXPECT_TRUE(asSound) << c.name << ": not the square a sound lens draws";
                break;
            case Shows::Nothing:
                EXPECT_TRUE(empty) << c.name << ": something was drawn";
                break;
            case Shows::TheSquareOrNothing:
                EXPECT_TRUE(asSound || empty) << c.name << ": neither the square nor nothing";
                break;
        }
    }
}

// A global, because the voxelizer entry takes a plain function, which has no place for a counter
// of its own. The test sets it to zero before use.
int voxelBuilds = 0;
void CountBuild(RenderItem*) { ++voxelBuilds; }

TEST_F(SceneDrawTest, VoxelElementsGoToTheVoxelizer) {
    // Writes a shader with a VOXELIZE block below the current working directory, which must
    // therefore be writable. ParseFile then reads it by the same relative path.
    ASSERT_EQ(system("mkdir -p data/shaders && printf '<SHADER><NAME>\"CUBES\"</NAME><VOXELIZE><STATIC></STATIC>"
                     "</VOXELIZE><PASS></PASS></SHADER>' > data/shaders/cubes.txt"),
              0);
    ASSERT_EQ(ShaderManager::ParseFile("data/shaders/cubes.txt"), 0);
    const int32_t cubes = ShaderManager::Find("CUBES");
    ASSERT_NE(cubes, -1);
    MakeSquare(scene_.AddMesh(), "A", 1.0f, kGreen, "CUBES");
    MakeSquare(scene_.AddMesh(), "B", 1.0f, kGreen);
    Mesh* two = scene_.AddMesh();
    MakeSquare(two, "C", 1.0f, kGreen, "CUBES");
    // Copies the element with its shader index but takes no reference for it. The Acquire below
    // supplies that reference by hand; without it the geometry would give back one more than was
    // taken.
    two->geometry->elements.push_back(two->geometry->elements[0]);
    ShaderManager::Acquire("CUBES");
    // One for A, one for the first element of C and one for its copy. B uses another shader and
    // does not count here.
    EXPECT_EQ(ShaderManager::Get(cubes)->refCount, 3);
    voxelBuilds = 0;
    // The entry is in place just for the registration and is emptied right after, so later work
    // can't call CountBuild.
    SetVoxelizerEntry({nullptr, CountBuild});
    scene_.RegisterVoxelElements();
    SetVoxelizerEntry({});
    // Counted per element, not per mesh: one from A and two from C, while B's shader has no voxel
    // block.
    EXPECT_EQ(voxelBuilds, 3);
    scene_.Clear();
    EXPECT_EQ(ShaderManager::Get(cubes)->refCount, 0) << "each element gave its reference back";
}

}  // namespace
