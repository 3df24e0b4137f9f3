// Every number of a scene text reads the same written with or without a '.': the build holds
// the same values, the materials the same colours and the cache the same bytes.

#include <cstring>

#include "files/memory_stream.h"
#include "render/shader_manager.h"
#include "scene/scene_cache.h"
#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

// The value text of each numeric tag of one scene; every default has a fraction or a '.', so a
// row that writes a field the other way changes only that field.
struct Numbers {
    std::string frameRate = "25";
    std::string ambient = "0.25 0.5 0.75";
    // Ties the "Paint" material to the first entry of materialIndices; the other material of the
    // scene has the fixed ID 4.
    std::string materialId = "5";
    // -1 means no texture, so the material stays a flat colour. ID 1 exists in the scene but names
    // a missing file, which is what a misread value could run into.
    std::string diffuseTextureId = "-1";
    std::string diffuseColor = "1.0 0.5 0.25";
    // Three fields have to agree on this ID: the mesh "Box" carries it, parentId makes "Box" the
    // parent of "Lid", and posRotOwner gives "Box" the position-rotation track. A row that changes
    // one of them must still spell the value 1.
    std::string meshId = "1";
    std::string meshPosition = "1.5 -2.5 3.5";
    // Quaternions are written x y z w. This one has unit length, since 0.6 * 0.6 + 0.8 * 0.8 = 1.
    std::string meshRotation = "0.0 0.0 0.6 0.8";
    std::string pivotPosition = "0.5 0.0 0.0";
    std::string pivotRotation = "0.0 0.0 0.0 1.0";
    std::string parentId = "1";
    // Twelve numbers make four positions, so positionIndices may use 0 to 3.
    std::string vertices = "0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0";
    // Two coordinate pairs, so uvIndices may use 0 and 1. The colours below are two triples, with
    // the same limit for colorIndices.
    std::string uvs = "0.0 0.0 1.0 0.5";
    std::string colors = "1.0 0.0 0.0 0.0 1.0 0.0";
    // Two triangles, 0 1 2 and 0 2 3. The uv and colour index lists need six entries as well, one
    // for each corner.
    std::string positionIndices = "0 1 2 0 2 3";
    std::string uvIndices = "0 1 1 1 1 0";
    std::string colorIndices = "0 1 0 1 0 1";
    // One material ID per triangle: the first face uses "Paint" (5) and the second "Other" (4).
    std::string materialIndices = "5 4";
    // fovOwner repeats this ID, which is how the FLOAT track finds the camera.
    std::string cameraId = "100";
    std::string cameraPosition = "0.5 -3.5 2.5";
    std::string cameraRotation = "0.0 0.0 0.6 0.8";
    std::string fov = "45.5";
    std::string nearZ = "0.5";
    std::string farZ = "900.5";
    std::string lightPosition = "7.5 8.0 9.0";
    std::string lightColor = "0.5 0.25 0.125";
    std::string multiplier = "1.5";
    std::string farAttenuation = "10.5";
    std::string lightRotation = "0.0 0.6 0.0 0.8";
    std::string posRotOwner = "1";
    // Seven numbers a sample, position x y z and then rotation x y z w, so these fourteen are two
    // samples. A replacement should keep to multiples of seven, because an incomplete last sample
    // is dropped.
    std::string posRotSamples = "1.5 2.5 3.5 0.0 0.0 0.0 1.0 4.5 5.5 6.5 0.0 0.0 0.6 0.8";
    std::string fovOwner = "100";
    std::string fovSamples = "50.5 60.5";
};

// Puts all the values into one scene in which the sections refer to each other by ID: faces to
// materials, "Lid" to "Box", and the controllers to "Box" and the camera. A misread ID therefore
// breaks a link as well as a number.
std::string SceneOf(const Numbers& n) {
    const std::string faces = Tag("VERTICESINDICES", n.positionIndices) + Tag("TVERTICESINDICES", n.uvIndices) +
                              Tag("CVERTICESINDICES", n.colorIndices) + Tag("MATERIALINDICES", n.materialIndices);
    // Built once and used by both meshes, so a changed vertex, uv, colour or index list reaches
    // "Box" and "Lid" alike.
    const std::string maxMesh = Tag("MAXMESH", Tag("VERTICES", n.vertices) + Tag("UVVERTICES", n.uvs) +
                                                   Tag("COLORVERTICES", n.colors) + Tag("FACES", faces));
    // Both meshes share their position, rotation and pivot. The extra text goes in before MAXMESH
    // and carries the PARENTID of "Lid"; "Box" passes an empty string and has no parent.
    const auto mesh = [&](const std::string& id, const std::string& name, const std::string& extra) {
        return Tag("MESH", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("POSITION", n.meshPosition) +
                               Tag("ROTATION", n.meshRotation) + Tag("PIVOTPOSITION", n.pivotPosition) +
                               Tag("PIVOTROTATION", n.pivotRotation) + extra + maxMesh);
    };
    return SceneText(
        Tag("SCENEINFO", Tag("FRAMERATE", n.frameRate) + Tag("AMBIENT", n.ambient)) +
        // Named by no material unless an ID is misread; its file is missing, so using it fails.
        Tag("TEXTURE", Tag("ID", "1") + Tag("FILE", "\"missing.tga\"")) + FlatMaterial("4", "Other", "0.0 1.0 0.0") +
        Tag("MATERIAL", Tag("ID", n.materialId) + Tag("NAME", "\"Paint\"") +
                            Tag("DIFFUSETEXTUREID", n.diffuseTextureId) + Tag("REFLECTIONTEXTUREID", "-1") +
                            Tag("DIFFUSECOLOR", n.diffuseColor)) +
        mesh(n.meshId, "Box", "") + mesh("2", "Lid", Tag("PARENTID", n.parentId)) +
        Tag("CAMERA", Tag("ID", n.cameraId) + Tag("NAME", "\"Camera01\"") + Tag("POSITION", n.cameraPosition) +
                          Tag("ROTATION", n.cameraRotation) + Tag("FOV", n.fov) + Tag("NEAR", n.nearZ) +
                          Tag("FAR", n.farZ)) +
        Tag("LIGHT", Tag("ID", "3") + Tag("TYPE", "\"OMNI\"") + Tag("POSITION", n.lightPosition) +
                         Tag("COLOR", n.lightColor) + Tag("MULTIPLIER", n.multiplier) +
                         Tag("FARATTENUATION", n.farAttenuation)) +
        Tag("LIGHT", Tag("ID", "6") + Tag("TYPE", "\"DIRECTIONAL\"") + Tag("POSITION", n.lightPosition) +
                         Tag("ROTATION", n.lightRotation)) +
        Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", n.posRotOwner) +
                              Tag("DATA", Tag("SAMPLES", n.posRotSamples))) +
        Tag("CONTROLLER", Tag("TYPE", "\"FLOAT\"") + Tag("OWNERID", n.fovOwner) +
                              Tag("DATA", Tag("SAMPLES", n.fovSamples))));
}

// One row replaces a single field of Numbers by two spellings of the same values. The spellings
// must stay equal number for number, as the test compares the two builds with each other and not
// with a stored result.
struct NumberCase {
    const char* name;
    // A pointer to member, so the row itself says which string of Numbers to overwrite and the
    // test body needs no branch for each tag.
    std::string Numbers::*field;
    const char* withPoint;
    const char* withoutPoint;
};

// Floats written as integers, then integers written with a '.'.
const NumberCase kNumberCases[] = {
    {.name = "Ambient", .field = &Numbers::ambient, .withPoint = "1.0 0.0 2.0", .withoutPoint = "1 0 2"},
    {.name = "DiffuseColor", .field = &Numbers::diffuseColor, .withPoint = "1.0 1.0 1.0", .withoutPoint = "1 1 1"},
    {.name = "MeshPosition", .field = &Numbers::meshPosition, .withPoint = "3.0 -3.0 3.0", .withoutPoint = "3 -3 3"},
    {.name = "MeshRotation", .field = &Numbers::meshRotation, .withPoint = "0.0 0.0 1.0 0.0",
     .withoutPoint = "0 0 1 0"},
    {.name = "PivotPosition", .field = &Numbers::pivotPosition, .withPoint = "2.0 0.0 -1.0", .withoutPoint = "2 0 -1"},
    {.name = "PivotRotation", .field = &Numbers::pivotRotation, .withPoint = "1.0 0.0 0.0 0.0",
     .withoutPoint = "1 0 0 0"},
    {.name = "Vertices", .field = &Numbers::vertices, .withPoint = "0.0 0.0 0.0 2.0 0.0 0.0 0.0 2.0 0.0 0.0 0.0 2.0",
     .withoutPoint = "0 0 0 2 0 0 0 2 0 0 0 2"},
    {.name = "TextureCoordinates", .field = &Numbers::uvs, .withPoint = "0.0 0.0 1.0 1.0", .withoutPoint = "0 0 1 1"},
    {.name = "CameraPosition", .field = &Numbers::cameraPosition, .withPoint = "3.0 -3.0 3.0",
     .withoutPoint = "3 -3 3"},
    {.name = "CameraRotation", .field = &Numbers::cameraRotation, .withPoint = "0.0 0.0 0.0 1.0",
     .withoutPoint = "0 0 0 1"},
    {.name = "Fov", .field = &Numbers::fov, .withPoint = "60.0", .withoutPoint = "60"},
    {.name = "Near", .field = &Numbers::nearZ, .withPoint = "2.0", .withoutPoint = "2"},
    {.name = "Far", .field = &Numbers::farZ, .withPoint = "1000.0", .withoutPoint = "1000"},
    {.name = "LightPosition", .field = &Numbers::lightPosition, .withPoint = "3.0 -3.0 3.0", .withoutPoint = "3 -3 3"},
    {.name = "LightColor", .field = &Numbers::lightColor, .withPoint = "1.0 1.0 1.0", .withoutPoint = "1 1 1"},
    {.name = "Multiplier", .field = &Numbers::multiplier, .withPoint = "2.0", .withoutPoint = "2"},
    {.name = "FarAttenuation", .field = &Numbers::farAttenuation, .withPoint = "100.0", .withoutPoint = "100"},
    {.name = "LightRotation", .field = &Numbers::lightRotation, .withPoint = "0.0 0.0 1.0 0.0",
     .withoutPoint = "0 0 1 0"},
    {.name = "PosRotSamples", .field = &Numbers::posRotSamples, .withPoint = "1.0 2.0 3.0 0.0 0.0 0.0 1.0",
     .withoutPoint = "1 2 3 0 0 0 1"},
    {.name = "FloatSamples", .field = &Numbers::fovSamples, .withPoint = "50.0 60.0", .withoutPoint = "50 60"},

    {.name = "FrameRate", .field = &Numbers::frameRate, .withPoint = "25.0", .withoutPoint = "25"},
    {.name = "MaterialId", .field = &Numbers::materialId, .withPoint = "5.0", .withoutPoint = "5"},
    {.name = "DiffuseTextureId", .field = &Numbers::diffuseTextureId, .withPoint = "-1.0", .withoutPoint = "-1"},
    {.name = "MeshId", .field = &Numbers::meshId, .withPoint = "1.0", .withoutPoint = "1"},
    {.name = "ParentId", .field = &Numbers::parentId, .withPoint = "1.0", .withoutPoint = "1"},
    {.name = "PositionIndices", .field = &Numbers::positionIndices, .withPoint = "0.0 1.0 2.0 0.0 2.0 3.0",
     .withoutPoint = "0 1 2 0 2 3"},
    {.name = "UvIndices", .field = &Numbers::uvIndices, .withPoint = "0.0 1.0 1.0 1.0 1.0 0.0",
     .withoutPoint = "0 1 1 1 1 0"},
    {.name = "ColorIndices", .field = &Numbers::colorIndices, .withPoint = "0.0 1.0 0.0 1.0 0.0 1.0",
     .withoutPoint = "0 1 0 1 0 1"},
    {.name = "MaterialIndices", .field = &Numbers::materialIndices, .withPoint = "5.0 4.0", .withoutPoint = "5 4"},
    {.name = "CameraId", .field = &Numbers::cameraId, .withPoint = "100.0", .withoutPoint = "100"},
    {.name = "PosRotOwner", .field = &Numbers::posRotOwner, .withPoint = "1.0", .withoutPoint = "1"},
    {.name = "FloatOwner", .field = &Numbers::fovOwner, .withPoint = "100.0", .withoutPoint = "100"},
};

// What one scene text turns into: its cache and the colour of its flat material.
struct Compiled {
    // Starts as the failure code; 0 is success.
    int result = -1;
    std::vector<uint8_t> cache;
    // Stays 0 when no shader is found under the name PAINT.
    D3DCOLOR paint = 0;
};

// Adds the table row to the scratch directory, device and shader manager of SceneTextTest. It goes
// through the static LoadText and leaves build_ unused, because what it compares is the bytes
// written to the cache stream.
class SceneNumbersTest : public SceneTextTest, public testing::WithParamInterface<NumberCase> {
protected:
    // Each text is compiled as by a fresh run: no shader made by the text before is left.
    Compiled Compile(const std::string& text) {
        // The base fixture has the manager running already, so it is shut down before Init starts
        // it again. Without this the second text could meet the PAINT shader of the first one, and
        // the colour comparison would say nothing about the second text.
        ShaderManager::Shutdown();
        EXPECT_EQ(ShaderManager::Init(), 0);
        WriteFile(kScenePath, text);
        MemoryStream stream;
        // The stream must be open for writing before LoadText gets it, and its bytes are taken
        // after the call returns.
        stream.Open("cache", "wb");
        Compiled compiled;
        compiled.result = SceneBuild::LoadText(kScenePath, &stream);
        compiled.cache = stream.Bytes();
        // The scene spells the name "Paint" while the lookup asks for PAINT; both have to stay as
        // they are for the shader to be found.
        const Shader* paint = ShaderManager::Get(ShaderManager::Find("PAINT"));
        // The colour is copied out as a value, since the shader belongs to the manager and the
        // next Compile shuts that down.
        if (paint) compiled.paint = paint->passes[0].textureFactor;
        return compiled;
    }
};

// Builds the scene twice, changing one field between the builds. For the row Fov the camera tag
// holds 60.0 the first time and 60 the second, while the rest of the text is identical, so a
// difference in the cache comes from how that tag was read.
TEST_P(SceneNumbersTest, WithOrWithoutAPointTheCacheIsTheSame) {
    const NumberCase& c = GetParam();
    Numbers numbers;
    // Member access binds tighter than the pointer-to-member operator, so this reads as
    // numbers.*(c.field) and needs no parentheses.
    numbers.*c.field = c.withPoint;
    const Compiled withPoint = Compile(SceneOf(numbers));
    // The same Numbers object is reused, so the other fields keep their defaults in both texts.
    numbers.*c.field = c.withoutPoint;
    const Compiled withoutPoint = Compile(SceneOf(numbers));
    // Both loads must succeed before anything is compared, since two failed loads could leave
    // equal caches and pass. The first message, if there is one, is printed to tell which step
    // failed.
    ASSERT_EQ(withPoint.result, 0) << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(withoutPoint.result, 0) << (Messages().empty() ? "" : Messages()[0]);
    EXPECT_TRUE(Messages().empty());
    // Comparing the whole byte vector covers whatever the build writes, with no list of fields to
    // keep up to date here.
    EXPECT_EQ(withoutPoint.cache, withPoint.cache);
    EXPECT_EQ(withoutPoint.paint, withPoint.paint);
}

// The row name becomes the end of the test name, so googletest needs it unique within the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tags, SceneNumbersTest, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// The values an author wrote, as the build keeps them.
TEST_F(SceneTextTest, IntegersWhereFloatsBelongAreTheirValues) {
    // The parameterised test shows that two spellings agree; this one pins the values themselves,
    // so a reader that got both spellings wrong in the same way would fail here.
    Numbers numbers;
    numbers.cameraPosition = "3 -3 3";
    numbers.diffuseColor = "1 1 1";
    numbers.lightColor = "1 1 1";
    numbers.fov = "60";
    numbers.frameRate = "30.0";
    ASSERT_EQ(Read(SceneOf(numbers)), 0) << (Messages().empty() ? "" : Messages()[0]);
    // at() throws when the list is empty, which fails the test where operator[] would read outside
    // the vector.
    const SceneCamera& camera = build_.cameras.at(0);
    EXPECT_EQ(camera.position.x, 3.0f);
    EXPECT_EQ(camera.position.y, -3.0f);
    EXPECT_EQ(camera.position.z, 3.0f);
    EXPECT_EQ(camera.fov, 60.0f);
    EXPECT_EQ(build_.frameRate, 30);
    const D3DLIGHT8& light = build_.lights.at(0).light;
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.g, 1.0f);
    EXPECT_EQ(light.Diffuse.b, 1.0f);
    const Shader* paint = ShaderManager::Get(ShaderManager::Find("PAINT"));
    ASSERT_NE(paint, nullptr);
    // A colour component of 1 becomes the byte 0xFF. Red, green and blue fill the low three bytes,
    // and the alpha byte on top stays 0.
    EXPECT_EQ(paint->passes[0].textureFactor, 0x00FFFFFFu);
}

// A word where a number belongs is still no number: a required one fails its step as before.
TEST_F(SceneTextTest, AWordWhereANumberBelongsStillFails) {
    Numbers numbers;
    // The inner quotes are part of the scene text, so the first coordinate is a string that merely
    // looks like a number. The position then lacks a required number, and the camera step fails.
    numbers.cameraPosition = "\"3\" -3 3";
    EXPECT_EQ(Read(SceneOf(numbers)), -1);
    ASSERT_EQ(Messages().size(), 1u);
    // The match is exact, including the space after the path.
    EXPECT_EQ(Messages()[0], std::string("Error loading cameras in ") + kScenePath + " ");
}

}  // namespace
