// Textures and materials: which shader each material becomes.

#include "render/shader_manager.h"
#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

// Follows materials from scene text to shaders. Texture and Material write the tags, Read or
// LoadMaterials parses them, and the results are looked up in ShaderManager. Texture and material
// IDs in the text are arbitrary numbers that the build maps to list positions. The texture IDs
// normally decide the passes, but a script shader of the same name, which must be parsed before
// the scene is read, takes precedence. A texture that cannot be loaded leaves the material without
// a shader.
std::string Texture(const std::string& id, const std::string& file) {
    return Tag("TEXTURE", Tag("ID", id) + Tag("FILE", "\"" + file + "\""));
}

// The colour defaults to black for tests where it plays no part; the case table passes its own.
std::string Material(const std::string& id, const std::string& name, const std::string& diffuse,
                     const std::string& reflection, const std::string& color = "0.0 0.0 0.0") {
    return Tag("MATERIAL", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("DIFFUSETEXTUREID", diffuse) +
                               Tag("REFLECTIONTEXTUREID", reflection) + Tag("DIFFUSECOLOR", color));
}

struct MaterialCase {
    const char* name;
    std::string textures;
    std::string diffuse;
    std::string reflection;
    uint32_t passes;
    const char* firstTexture;   // null: no texture
    const char* secondTexture;  // of the second pass
    // Expected for the first pass: 1 when that pass shows the reflection texture, 0 otherwise.
    int32_t texGen;
    // Compared only when no first texture is expected, so the textured rows leave it at 0.
    D3DCOLOR factor;
};

std::vector<MaterialCase> MaterialCases() {
    // The IDs start at 11 so that they cannot be mistaken for list positions, and the two paths
    // use different separators.
    const std::string both = Texture("11", "C:\\maps\\Rock.tga") + Texture("12", "maps/Env.tga");
    return {
        {"FlatColour", both, "-1", "-1", 1, nullptr, nullptr, 0, 0x00FF7F3F},
        {"Diffuse", both, "11", "-1", 1, "Rock", nullptr, 0, 0},
        {"ReflectionOnly", both, "-1", "12", 1, "Env", nullptr, 1, 0},
        {"DiffuseAndReflection", both, "11", "12", 2, "Rock", "Env", 0, 0},
        {"UnknownTextureIdTakesTheFirst", both, "99", "-1", 1, "Rock", nullptr, 0, 0},
        {"NoTexturesInTheSceneGivesFlatColour", "", "11", "12", 1, nullptr, nullptr, 0, 0x00FF7F3F},
    };
}

class MaterialTest : public SceneTextTest, public testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialTest, MaterialsBecomeShadersOfTheirKind) {
    const MaterialCase& c = GetParam();
    // Lower case on purpose: the scene says Rock.tga, so the texture has to load despite the
    // difference, while the pass keeps the scene's spelling.
    MakeTexture("rock.tga");
    MakeTexture("env.tga", "blue");
    ASSERT_EQ(Read(SceneText(c.textures + Material("3", "Stone", c.diffuse, c.reflection, "1.0 0.5 0.25") + CameraText())),
              0)
        << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(build_.materials.size(), 1u);
    const Shader* shader = ShaderManager::Get(build_.materials[0]);
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->name.get(), "STONE");
    EXPECT_EQ(shader->refCount, 1);
    ASSERT_EQ(shader->passCount, c.passes);
    const ShaderPass& first = shader->passes[0];
    if (c.firstTexture) {
        EXPECT_STREQ(first.textureName.get(), c.firstTexture);
        EXPECT_NE(first.texture, -1);
    } else {
        EXPECT_EQ(first.textureName, nullptr);
        // The pass takes its colour from the texture factor, which is why the factor is checked
        // only on this branch.
        EXPECT_EQ(first.colorArg1, static_cast<DWORD>(D3DTA_TFACTOR));
        EXPECT_EQ(first.textureFactor, c.factor);
    }
    EXPECT_EQ(first.texGen, c.texGen);
    // With both textures the diffuse one is drawn first and the reflection second, with generated
    // coordinates.
    if (c.passes == 2) {
        EXPECT_STREQ(shader->passes[1].textureName.get(), c.secondTexture);
        EXPECT_EQ(shader->passes[1].texGen, 1);
    }
    // ID 3 of the text maps to position 0, the only entry in the material list.
    EXPECT_EQ(build_.materialIds.Find(3), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialTest, testing::ValuesIn(MaterialCases()),
                         [](const testing::TestParamInfo<MaterialCase>& info) { return std::string(info.param.name); });

TEST_F(SceneTextTest, TextureNamesAreBaseNames) {
    ASSERT_EQ(Read(SceneText(Texture("1", "C:\\maps\\Rock.tga") + Texture("2", "maps/env.sky.tga") +
                         Texture("3", "plain") + CameraText())),
              0);
    // The folder is cut at either kind of slash and the extension at the last dot, so env.sky.tga
    // keeps its inner dot; a name without either stays whole.
    EXPECT_EQ(build_.textures, (std::vector<std::string>{"Rock", "env.sky", "plain"}));
    EXPECT_EQ(build_.textureIds.Find(2), 1);
}

// A shader script of the material's name wins whatever the material's texture IDs say.
TEST_F(SceneTextTest, AScriptedShaderOverridesTheMaterial) {
    WriteFile("data/shaders/glass.txt",
              "<SHADER><NAME>\"Glass\"</NAME><PRIORITY>\"PR_TRANSPARENT\"</PRIORITY><PASS></PASS></SHADER>");
    // Parsed ahead of the scene, because the material looks for an existing shader by name while
    // it is being read.
    ASSERT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
    const int32_t glass = ShaderManager::Find("GLASS");
    // No rock.tga is made in this test. Building the shader from the material would fail, so the
    // script has to be used instead.
    ASSERT_EQ(Read(SceneText(Texture("1", "rock.tga") + Material("3", "glass", "1", "1") +
                         MeshText("1", "Box", MaxMesh(TwoFaces("3 3"))) + CameraText())),
              0);
    ASSERT_EQ(build_.materials.size(), 1u);
    EXPECT_EQ(build_.materials[0], glass);
    // The count is 1 although both the material and the mesh element name this shader.
    EXPECT_EQ(ShaderManager::Get(glass)->refCount, 1);
    EXPECT_STREQ(build_.meshes.at(0).source.elements.at(0).shaderName, "GLASS");
}

// A material whose texture cannot be loaded gets no shader; its faces are drawn with "NULL".
TEST_F(SceneTextTest, AMaterialWhoseTextureIsMissingHasNoShader) {
    ASSERT_EQ(Read(SceneText(Texture("1", "nowhere.tga") + Material("3", "Lost", "1", "-1") +
                         MeshText("1", "Box", MaxMesh(TwoFaces("3 3"))) + CameraText())),
              0);
    // The read succeeds and the failed material keeps its place as -1, so the positions behind the
    // material IDs stay valid.
    EXPECT_EQ(build_.materials, (std::vector<int32_t>{-1}));
    const MeshElement& element = build_.meshes.at(0).source.elements.at(0);
    EXPECT_EQ(element.shaderIndex, -1);
    EXPECT_STREQ(element.shaderName, "");
}

TEST_F(SceneTextTest, LoadMaterialsMakesTheSameShadersAndNothingElse) {
    MakeTexture("rock.tga");
    // The mesh is broken: the materials-only pass never looks at it.
    WriteFile(kScenePath, SceneText(Texture("1", "rock.tga") + Material("3", "Stone", "1", "-1") +
                                FlatMaterial("4", "Paint") + MeshText("1", "Box", "")));
    // This call is static and leaves no build to inspect, so the shaders are found by their
    // upper-case names.
    EXPECT_EQ(SceneBuild::LoadMaterials(kScenePath), 0);
    EXPECT_TRUE(Messages().empty());
    const Shader* stone = ShaderManager::FindByName("STONE");
    ASSERT_NE(stone, nullptr);
    EXPECT_STREQ(stone->passes[0].textureName.get(), "rock");
    const Shader* paint = ShaderManager::FindByName("PAINT");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->passes[0].textureFactor, 0x00FF7F3Fu);
}

TEST_F(SceneTextTest, LoadMaterialsFailsQuietly) {
    EXPECT_EQ(SceneBuild::LoadMaterials("data/scenes/none.txt"), -1);
    WriteFile(kScenePath, Tag("NOSCENE", ""));
    EXPECT_EQ(SceneBuild::LoadMaterials(kScenePath), -1);
    // A material with nothing but an ID. Each write replaces the file, so the three failures are a
    // missing file, a text without a scene and an incomplete material.
    WriteFile(kScenePath, SceneText(Tag("MATERIAL", Tag("ID", "1"))));
    EXPECT_EQ(SceneBuild::LoadMaterials(kScenePath), -1);
    // Read reports a bad material in a message; this call tells its caller only through the return
    // value.
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
