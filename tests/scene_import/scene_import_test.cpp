// The conversion of hand-built models into scene texts, checked on what the engine makes of
// the text: the scene read back from its cache and the pixels the reference device draws.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "fx_scene/scene_fixture.h"
#include "scene/mesh.h"
#include "scene/import_text.h"
#include "scene/scene_import.h"
#include "scene_import/model_builder.h"

namespace {

using namespace importtest;

// Shared by nearly all cases below: a test builds a Model, may change options_, and calls Import
// once. It then looks at the returned text and summary, at TheScene(), or at the pixels of
// Frame().
class SceneImportTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The scene name shows up in what is generated: materials start with "BOX_" and texture
        // files with "box_".
        options_.sceneName = "box";
        // Most cases check exact flat colours: they convert without the default lights, which
        // have cases of their own.
        options_.defaultLights = false;
    }

    // Converts the model as the scene "box", writes the text and textures into the demo and
    // loads them as the scene effect does.
    SceneImport::Result Import(const Model& model, bool load = true) {
        SceneImport::Result result;
        std::string why;
        // EXPECT is used here and at the load because an ASSERT cannot leave a function that
        // returns a value. The reason or the scene text is printed with the failure.
        EXPECT_EQ(SceneImport::Convert(model, options_, &result, &why), 0) << why;
        // The textures have to be on disk before the scene is loaded, since the scene text can
        // only refer to them by file name. Binary mode keeps their bytes unchanged.
        for (const SceneImport::TextureFile& texture : result.textures) {
            std::ofstream("data/textures/" + texture.fileName, std::ios::binary)
                .write(reinterpret_cast<const char*>(texture.bytes.data()), static_cast<std::streamsize>(texture.bytes.size()));
        }
        WriteScene(result.text);
        if (load) {
            EXPECT_EQ(effect_.Load("TEST.TXT"), 0) << result.text;
            effect_.Start(0.0f);
        }
        return result;
    }

    Scene& TheScene() { return effect_.GetScene(); }

    SceneImport::Options options_;

    // Lit pixels of a frame (anything brighter than black).
    int LitPixels(const std::vector<uint32_t>& pixels) {
        int lit = 0;
        // The mask removes the top byte, so opaque black, 0xFF000000, is not counted as lit.
        for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0;
        return lit;
    }
};

TEST_F(SceneImportTest, MeshesKeepTheirHierarchyWithIdsFromOne) {
    Model model = OneNode({Square(0, 0, 0, 0), Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)});
    // The meshes are taken off the root and handed to the nodes added below: "body" hangs from the
    // root, "empty" from "body" and "arm" from "empty".
    model.nodes[0].meshes.clear();
    model.nodes.push_back(Node("body", 0, Translation(1, 0, 0), {0}));
    model.nodes.push_back(Node("empty", 1, Translation(0, 2, 0)));
    model.nodes.push_back(Node("arm", 2, Translation(0, 0, 3), {1}));
    const SceneImport::Result result = Import(model);
    // IDs count the nodes that carry a mesh: "arm" is node 3 of the model but gets ID 2, because
    // the root and "empty" have none.
    EXPECT_NE(result.text.find("<ID>1</ID><NAME>\"body\"</NAME>"), std::string::npos);
    EXPECT_NE(result.text.find("<ID>2</ID><NAME>\"arm\"</NAME>"), std::string::npos);
    Scene& scene = TheScene();
    ASSERT_EQ(scene.meshes.size(), 2u);
    // The root carries no mesh, so it does not appear as a parent in the scene. "arm" skips over
    // "empty" and hangs directly from "body".
    EXPECT_EQ(scene.meshes[0]->parent, nullptr);
    EXPECT_EQ(scene.meshes[1]->parent, scene.meshes[0].get());
    // The empty node between them is folded into the arm's local place: (0, 2, 3) in the
    // model, its y and z swapped in the engine.
    EXPECT_FLOAT_EQ(scene.meshes[1]->position.x, 0.0f);
    EXPECT_FLOAT_EQ(scene.meshes[1]->position.y, 3.0f);
    EXPECT_FLOAT_EQ(scene.meshes[1]->position.z, 2.0f);
}

TEST_F(SceneImportTest, ScalingIsBakedIntoVerticesAndPlacesStayRigid) {
    Model model = OneNode({Square(0, 0, 0, 0), Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)});
    model.nodes[0].meshes.clear();
    model.nodes.push_back(Node("big", 0, Scaling(3, 3, 3), {0}));
    model.nodes.push_back(Node("child", 1, Translation(1, 0, 0), {1}));
    Import(model);
    Scene& scene = TheScene();
    ASSERT_EQ(scene.meshes.size(), 2u);
    // The square's corners lie sqrt(2) from its centre: 3 times that once scaled, on both
    // meshes, since the child inherits its parent's scale.
    EXPECT_NEAR(scene.meshes[0]->geometry->radius, 3 * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(scene.meshes[1]->geometry->radius, 3 * std::sqrt(2.0f), 1e-3);
    // The child's own offset is 1, but with the parent's factor of 3 baked into the vertices the
    // scene's parent no longer scales anything, so the 3 has to go into the offset as well.
    EXPECT_NEAR(scene.meshes[1]->position.x, 3.0f, 1e-5) << "the child's offset is scaled by its parent";
    // A w of 1 is the identity rotation: taking the scale out of the matrix must not leave a turn
    // behind.
    EXPECT_NEAR(scene.meshes[0]->rotation.w, 1.0f, 1e-6);
}

TEST_F(SceneImportTest, ElementsOverTheIndexLimitAreSplitIntoChildMeshes) {
    ModelMesh strip;
    strip.material = 0;
    // One triangle more than an element may hold, the smallest model that forces a split. A strip
    // of n triangles needs n + 2 corners.
    const uint32_t triangles = SceneImport::kMaxElementTriangles + 1;
    for (uint32_t i = 0; i < triangles + 2; ++i) {
        strip.positions.push_back({static_cast<float>(i) * 0.001f, static_cast<float>(i % 2), 0});
    }
    for (uint32_t i = 0; i < triangles; ++i) {
        // Every odd triangle swaps its last two corners so that the whole strip winds the same
        // way: triangle 0 is 0, 1, 2 and triangle 1 is 1, 3, 2, both clockwise in the plane.
        strip.triangles.insert(strip.triangles.end(), {i, i % 2 ? i + 2 : i + 1, i % 2 ? i + 1 : i + 2});
    }
    const SceneImport::Result result = Import(OneNode({strip}, {Flat("paint", 1, 1, 1)}));
    ASSERT_EQ(result.summary.warnings.size(), 1u);
    EXPECT_NE(result.summary.warnings[0].find("split into 2 meshes"), std::string::npos) << result.summary.warnings[0];
    Scene& scene = TheScene();
    ASSERT_EQ(scene.meshes.size(), 2u);
    // The second part hangs from the first, so it moves along with it.
    EXPECT_EQ(scene.meshes[1]->parent, scene.meshes[0].get());
    // The first part is filled to the limit and the one triangle left over, 3 indices, goes into
    // the second. None is lost or drawn twice.
    EXPECT_EQ(scene.meshes[0]->geometry->indices.size(), 3u * SceneImport::kMaxElementTriangles);
    EXPECT_EQ(scene.meshes[1]->geometry->indices.size(), 3u);
}

TEST_F(SceneImportTest, MaterialNamesArePrefixedAndStayUniqueAfterTheBaseNameRule) {
    const SceneImport::Result result =
        Import(OneNode({Square(0, 0, 0, 0), Square(3, 0, 0, 1), Square(-3, 0, 0, 2), Square(0, 3, 0, 3)},
                       {Flat("Material.001", 1, 0, 0), Flat("Material.002", 0, 1, 0), Flat("Material_001", 0, 0, 1),
                        Flat("", 1, 1, 1)}));
    // "Material.001" and "Material_001" differ in the model but both turn into MATERIAL_001, so
    // uniqueness has to be settled on the converted names, and the later one gets "_2". The
    // nameless fourth material is named after its position, counted from one.
    for (const char* name : {"\"BOX_MATERIAL_001\"", "\"BOX_MATERIAL_002\"", "\"BOX_MATERIAL_001_2\"", "\"BOX_MATERIAL4\""}) {
        EXPECT_NE(result.text.find(name), std::string::npos) << name << "\n" << result.text;
    }
    EXPECT_EQ(result.summary.materials, 4u);
}

TEST_F(SceneImportTest, AModelWithoutCameraIsFramedFromTheFrontAndDrawnUnlit) {
    const SceneImport::Result result = Import(OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)}));
    EXPECT_TRUE(result.summary.defaultCamera);
    ASSERT_EQ(TheScene().cameras.size(), 1u);
    EXPECT_STREQ(TheScene().cameras[0].name, "DEFAULT");
    const std::vector<uint32_t> frame = Frame(0.0f);
    // Exact equality is possible only because the fixture turns the default lights off. Shading
    // would change the red.
    EXPECT_EQ(At(frame, 320, 240) & 0xFFFFFF, 0xFF0000u) << "the flat colour, unlit, in the middle";
    // A black corner shows that the square is framed whole and does not simply cover the view.
    EXPECT_EQ(At(frame, 2, 2) & 0xFFFFFF, 0u);
    // A tenth of the frame is 30720 pixels. A camera placed much too far away would still hit the
    // centre pixel but fail here.
    EXPECT_GT(LitPixels(frame), 640 * 480 / 10) << "the square fills a good part of the view";
}

// Two faces of a roof turned towards the viewer, one to the left and one to the right, each
// with its own normal so that the edge between them stays hard.
ModelMesh Roof() {
    ModelMesh roof;
    // The two corners of the ridge are listed twice, as 1 and 4 and as 2 and 7, because a vertex
    // holds one normal and each slope needs its own.
    roof.positions = {{-1, -1, 0}, {0, -1, 1}, {0, 1, 1}, {-1, 1, 0}, {0, -1, 1}, {1, -1, 0}, {1, 1, 0}, {0, 1, 1}};
    // The sine and cosine of 45 degrees, about 0.7071, so that the normals have length 1.
    const float k = static_cast<float>(M_SQRT1_2);
    roof.normals = {{-k, 0, k}, {-k, 0, k}, {-k, 0, k}, {-k, 0, k}, {k, 0, k}, {k, 0, k}, {k, 0, k}, {k, 0, k}};
    roof.triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    return roof;
}

// The grey level of a pixel of a white model.
int Grey(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

TEST_F(SceneImportTest, AModelWithoutLightsIsShadedByTheDefaultLights) {
    // Must be set before Import, which passes options_ to the conversion.
    options_.defaultLights = true;
    const SceneImport::Result result = Import(OneNode({Roof()}, {Flat("paint", 1, 1, 1)}));
    EXPECT_TRUE(result.summary.defaultLights);
    // The summary counts what the model brought, while the loaded scene holds the two added
    // lights. The two numbers differ on purpose.
    EXPECT_EQ(result.summary.lights, 0u) << "the model's own lights";
    EXPECT_NE(SceneImport::DescribeSummary(result.summary).find("lights: 0 (none in the model: a key and a fill light added)"),
              std::string::npos)
        << SceneImport::DescribeSummary(result.summary);
    ASSERT_EQ(TheScene().lights.size(), 2u);
    const std::vector<uint32_t> frame = Frame(0.0f);
    // Sixty pixels to either side of the centre lie on the left and right slope, clear of the
    // ridge in the middle.
    const int left = Grey(At(frame, 320 - 60, 240));
    const int right = Grey(At(frame, 320 + 60, 240));
    EXPECT_GT(left, right + 20) << "the key light comes from the left: faces at other angles to it differ";
    EXPECT_GT(right, 60) << "a face turned from the key still shows";
    EXPECT_LT(left, 255) << "lit, not the flat colour";
}

TEST_F(SceneImportTest, WithoutTheDefaultLightsAModelWithoutLightsIsDrawnUnlit) {
    const SceneImport::Result result = Import(OneNode({Roof()}, {Flat("paint", 1, 1, 1)}));
    EXPECT_FALSE(result.summary.defaultLights);
    EXPECT_NE(SceneImport::DescribeSummary(result.summary).find("lights: 0 (drawn unlit)"), std::string::npos);
    EXPECT_TRUE(TheScene().lights.empty());
    const std::vector<uint32_t> frame = Frame(0.0f);
    // Both slopes show exactly the material's white, so the ridge cannot be seen. That is the
    // difference the default lights make in the test above.
    EXPECT_EQ(At(frame, 320 - 60, 240) & 0xFFFFFF, 0xFFFFFFu) << "a flat silhouette";
    EXPECT_EQ(At(frame, 320 + 60, 240) & 0xFFFFFF, 0xFFFFFFu);
}

// sceneLights is the number found in the loaded scene, added ones included. defaultLights is the
// flag expected in the summary.
struct DefaultLightCase {
    const char* name;
    std::vector<ModelLight> lights;
    size_t sceneLights;
    bool defaultLights;
};

class SceneImportDefaultLights : public SceneImportTest, public testing::WithParamInterface<DefaultLightCase> {};

TEST_P(SceneImportDefaultLights, AreAddedOnlyWhenTheModelHasNoLight) {
    const DefaultLightCase& c = GetParam();
    options_.defaultLights = true;
    Model model = OneNode({Roof()}, {Flat("paint", 1, 1, 1)});
    // The lights are put in after the model is built and before the conversion, which decides from
    // them whether to add its own.
    model.lights = c.lights;
    const SceneImport::Result result = Import(model);
    EXPECT_EQ(TheScene().lights.size(), c.sceneLights);
    EXPECT_EQ(result.summary.defaultLights, c.defaultLights);
}

ModelLight LightOfType(ModelLightType type, float level) {
    ModelLight light;
    light.type = type;
    light.color[0] = light.color[1] = light.color[2] = level;
    return light;
}

// What counts is whether a light of the model reaches the scene, not whether its list is empty:
// the ambient and the area case each hold one entry and still get the two default lights.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneImportDefaultLights,
    testing::Values(DefaultLightCase{"NoLight", {}, 2, true},
                    DefaultLightCase{"APointLight", {LightOfType(ModelLightType::kPoint, 1)}, 1, false},
                    // Ambient alone lights nothing in the engine: it is given to each light.
                    DefaultLightCase{"AmbientOnly", {LightOfType(ModelLightType::kAmbient, 0.3f)}, 2, true},
                    // An area light has no kind in a scene and is dropped.
                    DefaultLightCase{"AreaOnly", {LightOfType(ModelLightType::kArea, 1)}, 2, true}),
    [](const testing::TestParamInfo<DefaultLightCase>& info) { return info.param.name; });

TEST_F(SceneImportTest, AModelsOwnAmbientIsKeptWithTheDefaultLights) {
    options_.defaultLights = true;
    Model model = OneNode({Roof()}, {Flat("paint", 1, 1, 1)});
    model.lights = {LightOfType(ModelLightType::kAmbient, 0.3f)};
    Import(model);
    ASSERT_EQ(TheScene().lights.size(), 2u);
    // The ambient light is not a third entry in the scene. Its level of 0.3 ends up in the ambient
    // colour of an added light.
    EXPECT_FLOAT_EQ(TheScene().lights[0].light.Ambient.r, 0.3f);
}

// The key light shines the way the scene's first camera looks, whichever side it is on.
TEST_F(SceneImportTest, TheKeyLightShinesFromTheFirstCamerasSide) {
    options_.defaultLights = true;
    Model model = OneNode({Roof()}, {Flat("paint", 1, 1, 1)});
    // The camera carries no position of its own in these tests. It takes its place from the node
    // with the same name, so the two names must agree.
    model.nodes.push_back(Node("behind", 0, Translation(0, 0, -10)));
    ModelCamera camera;
    camera.name = "behind";
    camera.lookAt = {0, 0, 1};  // towards the model's back, the engine's -Y side
    model.cameras.push_back(camera);
    Import(model);
    ASSERT_EQ(TheScene().lights.size(), 2u);
    const D3DLIGHT8& key = TheScene().lights[0].light;
    EXPECT_EQ(key.Type, D3DLIGHT_DIRECTIONAL);
    // The conversion swaps y and z, so the view direction (0, 0, 1) of the model becomes (0, 1, 0)
    // in the engine. A key light fixed to the front would have a negative y here.
    EXPECT_GT(key.Direction.y, 0.5f) << "along the camera's view, from behind the model";
    EXPECT_LT(key.Direction.z, 0.0f) << "from above";
    EXPECT_FLOAT_EQ(key.Diffuse.r, SceneImport::kDefaultKeyLight);
    // The second light follows the camera too and does not stay behind at the front.
    EXPECT_GT(TheScene().lights[1].light.Direction.y, 0.5f);
}

struct FlatCase {
    const char* name;
    ModelMatrix turn;  // of the square, which faces the front unturned
};

class SceneImportFlatModel : public SceneImportTest, public testing::WithParamInterface<FlatCase> {};

// The camera made for a model without one shows a flat model square on, whichever way it lies.
TEST_P(SceneImportFlatModel, IsSeenSquareOn) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)});
    // The turn goes into the root's matrix and not into the vertices, so the camera has to be
    // chosen from the model as placed by its nodes.
    model.nodes[0].transform = GetParam().turn;
    Import(model);
    const std::vector<uint32_t> frame = Frame(0.0f);
    EXPECT_EQ(At(frame, 320, 240) & 0xFFFFFF, 0xFF0000u);
    // A camera fixed at the front would see a level square edge-on, as a line at most, far below
    // these 30720 pixels.
    EXPECT_GT(LitPixels(frame), 640 * 480 / 10);
}

// The three cases put the square into each of the three planes between the axes, so that every
// axis is once the one without depth.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneImportFlatModel,
    testing::Values(FlatCase{"FacingTheFront", Identity()},
                    // A quarter turn about x: the square lies level, a floor.
                    FlatCase{"Level", {{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}}},
                    // A quarter turn about y: the square faces the right, a side wall.
                    FlatCase{"FacingTheRight", {{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}}}),
    [](const testing::TestParamInfo<FlatCase>& info) { return info.param.name; });

TEST_F(SceneImportTest, CamerasKeepTheirViewAndFieldOfView) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 0, 1, 0)});
    model.nodes.push_back(Node("eye", 0, Translation(0, 0, 10)));
    ModelCamera camera;
    camera.name = "eye";
    // The model gives the angle in radians and the scene holds degrees: 0.5 becomes about 28.65.
    camera.horizontalFov = 0.5f;
    camera.nearClip = 0.5f;
    camera.farClip = 50.0f;
    model.cameras.push_back(camera);
    Import(model);
    ASSERT_EQ(TheScene().cameras.size(), 1u);
    const SceneCamera& eye = TheScene().cameras[0];
    EXPECT_NEAR(eye.fov, 0.5f * 180.0f / static_cast<float>(M_PI), 1e-3);
    // The node stands at z = 10 in the model, which is y = 10 in the engine.
    EXPECT_FLOAT_EQ(eye.position.y, 10.0f);
    // The engine turns a camera a quarter about x before use: it must then look down -Y (the
    // model's -Z), with +Z (the model's +Y) up.
    const Matrix3 view = Quaternion::ToMatrix3(CameraQuarterTurn(eye.rotation));
    // The rows of the matrix are the camera's right, up and forward axes. The check on x matters
    // as well: a camera with the right forward and up but a reversed x would show the picture
    // mirrored.
    EXPECT_NEAR(view.row[2].y, -1.0f, 1e-5);
    EXPECT_NEAR(view.row[1].z, 1.0f, 1e-5);
    EXPECT_NEAR(view.row[0].x, 1.0f, 1e-5);
    const std::vector<uint32_t> frame = Frame(0.0f);
    EXPECT_EQ(At(frame, 320, 240) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(SceneImportTest, ClipDistancesFollowTheScaleOfTheCamerasNode) {
    // A file in centimetres under a root that makes metres of them.
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 0, 1, 0)});
    model.nodes[0].transform = Scaling(0.01f, 0.01f, 0.01f);
    // Under the root's factor of 0.01 the distance of 1000 becomes 10, and the clip distances 10
    // and 5000 become 0.1 and 50.
    model.nodes.push_back(Node("eye", 0, Translation(0, 0, 1000)));
    ModelCamera camera;
    camera.name = "eye";
    camera.nearClip = 10.0f;
    camera.farClip = 5000.0f;
    model.cameras.push_back(camera);
    Import(model);
    const SceneCamera& eye = TheScene().cameras[0];
    EXPECT_NEAR(eye.position.y, 10.0f, 1e-4);
    // An unscaled near distance of 10 would lie right at the square, which is 10 away from the
    // camera, and the far one would no longer fit the scene.
    EXPECT_NEAR(eye.nearZ, 0.1f, 1e-6);
    EXPECT_NEAR(eye.farZ, 50.0f, 1e-4);
    EXPECT_EQ(At(Frame(0.0f), 320, 240) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(SceneImportTest, LightsBecomePointAndDirectionalLights) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 1, 1)});
    ModelLight sun;
    sun.type = ModelLightType::kDirectional;
    sun.direction = {0, 0, -1};
    // Strengths above 1 are brought into range by dividing by the largest channel: 2, 1, 0 becomes
    // 1, 0.5, 0, which keeps the hue.
    sun.color[0] = 2.0f;
    sun.color[1] = 1.0f;
    sun.color[2] = 0.0f;
    ModelLight spot;
    spot.type = ModelLightType::kSpot;
    spot.position = {1, 2, 3};
    model.lights = {sun, spot};
    const SceneImport::Result result = Import(model);
    ASSERT_EQ(TheScene().lights.size(), 2u);
    const D3DLIGHT8& directional = TheScene().lights[0].light;
    EXPECT_EQ(directional.Type, D3DLIGHT_DIRECTIONAL);
    // The model's direction (0, 0, -1) becomes (0, -1, 0) by the swap of y and z. The spot's
    // position (1, 2, 3) becomes (1, 3, 2) in the same way.
    EXPECT_NEAR(directional.Direction.y, -1.0f, 1e-5) << "away from the viewer, after the quarter turn";
    EXPECT_NEAR(directional.Direction.x, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(directional.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(directional.Diffuse.g, 0.5f) << "the colour scaled to full strength";
    const D3DLIGHT8& point = TheScene().lights[1].light;
    // A spot light survives as a point light at its place, and the summary must say that its kind
    // was lost.
    EXPECT_EQ(point.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(point.Position.y, 3.0f);
    EXPECT_FLOAT_EQ(point.Position.z, 2.0f);
    bool spotNoted = false;
    // The text is searched in each entry, so the check does not depend on the order of the notes
    // or on other notes beside it.
    for (const std::string& d : result.summary.dropped) spotNoted |= d.find("spot lights") != std::string::npos;
    EXPECT_TRUE(spotNoted);
}

TEST_F(SceneImportTest, NodeAnimationIsResampledIntoAControllerOfTheMesh) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)});
    model.nodes[0].meshes.clear();
    // The channel below finds its target through the node's name, "mover", so the mesh has to hang
    // from that node.
    model.nodes.push_back(Node("mover", 0, Identity(), {0}));
    ModelAnimation animation;
    animation.ticksPerSecond = 10;
    animation.duration = 20;  // two seconds
    ModelChannel channel;
    channel.node = "mover";
    // Key times are in ticks: at 10 ticks a second, tick 20 is the end of the two seconds.
    channel.positions = {{0, {0, 0, 0}}, {20, {4, 0, 0}}};
    animation.channels.push_back(channel);
    model.animations.push_back(animation);
    const SceneImport::Result result = Import(model);
    EXPECT_EQ(result.summary.controllers, 1u);
    ASSERT_EQ(TheScene().posRotControllers.size(), 1u);
    const PosRotController& controller = *TheScene().posRotControllers[0];
    ASSERT_EQ(controller.samples.size(), 61u) << "two seconds at 30 samples a second, and the closing one";
    EXPECT_FLOAT_EQ(controller.frameRate, 30.0f);
    // Sample 30 is taken after one second, at tick 10, halfway between the keys, which gives 2 of
    // the 4 units. Sample 60 falls on the last key.
    EXPECT_NEAR(controller.samples[30].position.x, 2.0f, 1e-5);
    EXPECT_NEAR(controller.samples[60].position.x, 4.0f, 1e-5);
    // The mesh must point to this very controller, otherwise the samples would exist without
    // moving anything.
    EXPECT_EQ(TheScene().meshes[0]->controller, &controller);
}

TEST_F(SceneImportTest, HardEdgesSurviveTheEnginesSmoothing) {
    // Two squares meeting at a right angle along x = 1, each with its own flat normal.
    ModelMesh fold;
    fold.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, -1, -2}, {1, 1, -2}, {1, 1, 0}};
    fold.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    fold.triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    Import(OneNode({fold}, {Flat("paint", 1, 1, 1)}));
    const MeshGeometry& geometry = *TheScene().meshes[0]->geometry;
    // The corners on the edge exist twice, with different normals, and must stay apart. Merged by
    // position they would be 6 and could hold only one normal each.
    ASSERT_EQ(geometry.vertices.size(), 8u);
    for (const StandardVertex& v : geometry.vertices) {
        // A face normal here lies along an axis, so its largest component is 1, whichever axes the
        // conversion swaps. An average across the right angle would have about 0.707.
        const float largest = std::fmax(std::fabs(v.nx), std::fmax(std::fabs(v.ny), std::fabs(v.nz)));
        EXPECT_GT(largest, 0.99f) << "a face normal, not the average across the edge";
    }
}

// The drawn field says whether the centre pixel shows the textured square. If not, the blue one
// far behind it is seen through the culled face.
struct WindingCase {
    const char* name;
    bool backwards;     // corners clockwise as seen from the front
    float mirrorX;      // the node's scale on x
    bool drawn;
};

class SceneImportWinding : public SceneImportTest, public testing::WithParamInterface<WindingCase> {};

// A textured square culls its back faces: the front of the model must stay the front.
TEST_P(SceneImportWinding, FrontFacesStayFrontFaces) {
    const WindingCase& c = GetParam();
    // The first square gets the texture, since that is what makes its back faces cull. The second
    // has a flat colour and lies 50 behind it, so a culled front leaves blue in the centre and not
    // an empty pixel.
    Model model = OneNode({Square(0, 0, 0, 0, c.backwards), Square(0, 0, -50, 1)}, {ModelMaterial(), Flat("far", 0, 0, 1)});
    model.materials[0].name = "picture";
    // An index into the model's textures. The picture pushed next becomes number 0.
    model.materials[0].diffuseTexture = 0;
    model.textures.push_back(Picture("*0", 4, 4, 0xFFFFFFFFu));
    // A negative scale on x turns the order of the corners around as seen on the screen. Once the
    // scale is baked into the vertices, the conversion has to reverse the triangles to make up for
    // it.
    model.nodes[0].transform = Scaling(c.mirrorX, 1, 1);
    Import(model);
    const std::vector<uint32_t> frame = Frame(0.0f);
    EXPECT_EQ(At(frame, 320, 240) & 0xFFFFFF, c.drawn ? 0xFFFFFFu : 0x0000FFu);
}

// The outcome follows the winding in the model alone: mirroring changes neither the front nor the
// back case.
INSTANTIATE_TEST_SUITE_P(Cases, SceneImportWinding,
                         testing::Values(WindingCase{"Front", false, 1.0f, true},
                                         WindingCase{"Back", true, 1.0f, false},
                                         WindingCase{"MirroredFront", false, -1.0f, true},
                                         WindingCase{"MirroredBack", true, -1.0f, false}),
                         [](const testing::TestParamInfo<WindingCase>& info) { return info.param.name; });

TEST_F(SceneImportTest, TexturesThatCannotBeReadLeaveAFlatColourAndAReason) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)});
    model.materials[0].diffuseTexture = 0;
    // The texture has a path but no picture data, which is how a file that was not found arrives
    // at the conversion.
    ModelTexture missing;
    missing.path = "C:\\maps\\gone.png";
    model.textures.push_back(missing);
    const SceneImport::Result result = Import(model);
    EXPECT_TRUE(result.textures.empty());
    const std::string summary = SceneImport::DescribeSummary(result.summary);
    EXPECT_NE(summary.find("dropped: texture C:\\maps\\gone.png: the file was not found"), std::string::npos) << summary;
    // The material falls back to its own diffuse colour, so the square is red and not white or
    // missing.
    EXPECT_EQ(At(Frame(0.0f), 320, 240) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SceneImportTest, FilesOutsideTheModelsFolderAreListedOnceAsRefused) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)});
    model.materials[0].diffuseTexture = 0;
    ModelTexture outside;
    outside.path = "../../private.png";
    outside.outside = 1;
    model.textures.push_back(outside);
    // Files other than textures are listed separately. Their line ends after the reason, as there
    // is no material to speak of.
    model.refusedFiles = {"model/../x.bin"};
    const SceneImport::Result result = Import(model);
    EXPECT_TRUE(result.textures.empty());
    const std::string summary = SceneImport::DescribeSummary(result.summary);
    EXPECT_NE(summary.find("refused: texture ../../private.png: outside the model's folder; its material shows a "
                           "flat colour\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("refused: model/../x.bin: outside the model's folder\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("--allow-outside-paths reads them"), std::string::npos) << summary;
    // The texture has no picture data either, so it could also be reported as not found. It must
    // appear under one heading only.
    EXPECT_EQ(summary.find("dropped: texture"), std::string::npos) << summary;
    EXPECT_EQ(At(Frame(0.0f), 320, 240) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SceneImportTest, PicturesAreResampledToPowersOfTwo) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 1, 1)});
    model.materials[0].diffuseTexture = 0;
    model.textures.push_back(Picture("*0", 100, 30, 0xFF00FF00u));
    const SceneImport::Result result = Import(model);
    ASSERT_EQ(result.textures.size(), 1u);
    // The texture's path "*0" stands for a picture inside the model, so there is no file name to
    // reuse and one is made from the scene name and the number.
    EXPECT_EQ(result.textures[0].fileName, "box_embedded0.tga");
    const std::vector<uint8_t>& tga = result.textures[0].bytes;
    // A TGA header is 18 bytes long, with the width in bytes 12 and 13 and the height in 14 and
    // 15, low byte first. The size is checked before these bytes are read.
    ASSERT_GE(tga.size(), 18u);
    // 100 lies 36 above 64 but 28 below 128, so it goes up. Each side is rounded by itself, and
    // the shape may change from 100 x 30 to 128 x 32.
    EXPECT_EQ(tga[12] | tga[13] << 8, 128) << "100 is nearest 128";
    EXPECT_EQ(tga[14] | tga[15] << 8, 32) << "30 is nearest 32";
    for (const std::string& message : coretest::Messages()) EXPECT_EQ(message.find("potencia"), std::string::npos) << message;
    EXPECT_EQ(At(Frame(0.0f), 320, 240) & 0xFFFFFF, 0x00FF00u);
}

// spoil is a plain function pointer, so the lambdas in the table must not capture anything.
struct BadModelCase {
    const char* name;
    void (*spoil)(Model*);
};

// This does not build on SceneImportTest, because a refused model gives no text to load and needs
// neither scene nor device.
class SceneImportBadModel : public testing::TestWithParam<BadModelCase> {};

// Bytes from a child process are not trusted: a model that does not hang together is refused.
TEST_P(SceneImportBadModel, IsRefusedWithAReason) {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 0, 0)});
    // Root and child both show mesh 0, which is allowed. The model is sound until spoil breaks one
    // rule in it, so the refusal can be put down to that rule.
    model.nodes.push_back(Node("child", 0, Identity(), {0}));
    GetParam().spoil(&model);
    SceneImport::Result result;
    std::string why;
    SceneImport::Options options;
    options.sceneName = "box";
    EXPECT_EQ(SceneImport::Convert(model, options, &result, &why), -1);
    EXPECT_FALSE(why.empty());
}

// The table spells out the rules: a parent comes before its child, so node 1 cannot name itself;
// -1 is for the first node alone; an index stays below the size of its list, so corner 4 is one
// too many for a square with corners 0 to 3; normals, if given, match the positions in number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneImportBadModel,
    testing::Values(
        BadModelCase{"ParentAfterChild", [](Model* m) { m->nodes[1].parent = 1; }},
        BadModelCase{"SecondRoot", [](Model* m) { m->nodes[1].parent = -1; }},
        BadModelCase{"MeshOutOfRange", [](Model* m) { m->nodes[1].meshes = {7}; }},
        BadModelCase{"CornerOutOfRange", [](Model* m) { m->meshes[0].triangles[4] = 4; }},
        BadModelCase{"MaterialOutOfRange", [](Model* m) { m->meshes[0].material = 1; }},
        BadModelCase{"TextureOutOfRange", [](Model* m) { m->materials[0].diffuseTexture = 0; }},
        BadModelCase{"NormalsShort", [](Model* m) { m->meshes[0].normals.pop_back(); }},
        BadModelCase{"TransformNotFinite", [](Model* m) { m->nodes[1].transform.m[3] = NAN; }},
        BadModelCase{"KeysOutOfOrder",
                     [](Model* m) {
                         ModelAnimation a;
                         a.duration = 1;
                         // The two position keys are at times 1 and 0, and time must not run
                         // backwards within a channel. The empty lists leave the other kinds of
                         // key out.
                         a.channels.push_back({"child", {{1, {0, 0, 0}}, {0, {1, 0, 0}}}, {}, {}});
                         m->animations.push_back(a);
                     }}),
    [](const testing::TestParamInfo<BadModelCase>& info) { return info.param.name; });

TEST(SceneImportNumbers, FloatsReadBackBitForBit) {
    // The values include both zeros, numbers without an exact decimal form, and magnitudes close
    // to the smallest normal float and to the largest finite one.
    for (float value : {0.0f, -0.0f, 1.0f, -2.5f, 0.1f, 1e-20f, 3.4e38f, 1.17549435e-38f, 123456.789f}) {
        std::string text;
        SceneImport::AppendFloat(&text, value);
        // The text must be plain decimal notation: always a point, never an exponent. For 1e-20
        // this means writing out the zeros after the point.
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        // EXPECT_EQ and not EXPECT_FLOAT_EQ, which would accept neighbouring values: enough digits
        // must be written for strtof to return the same number.
        EXPECT_EQ(strtof(text.c_str(), nullptr), value) << text;
    }
}

}  // namespace
