// Flat material colours: each DIFFUSECOLOR channel to its byte, clamped, and materials whose
// texture IDs name no texture of the scene.

#include "render/shader_manager.h"
#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

// Reads small scene texts and checks the colour of the shader that each material turns into. A
// case table supplies the text and the expected factor; Read fills build_, whose material list
// holds shader indices to be looked up in ShaderManager. One suite covers the conversion of colour
// channels, the other the fallback for texture IDs in a scene without textures. The last test
// marks the limit of that fallback.
struct ColourCase {
    const char* name;
    const char* rgb;
    // Laid out as 0x00RRGGBB. Fractions are cut off, not rounded: 0.5 * 255 = 127.5 gives 7F and
    // 0.25 * 255 = 63.75 gives 3F.
    D3DCOLOR factor;
};

std::vector<ColourCase> ColourCases() {
    // Without a clamp 1.2 would become 306, or 0x132, whose extra bit spills into the byte above
    // red. The huge values do not fit an integer, so they have to be clamped before the
    // conversion.
    return {
        {"InRange", "1.0 0.5 0.25", 0x00FF7F3F},
        {"AboveOneStaysInItsChannel", "1.2 0.5 0.0", 0x00FF7F00},
        {"BelowZeroIsZero", "-0.2 0.5 0.0", 0x00007F00},
        {"EveryChannelAboveOne", "2.0 3.0 100.0", 0x00FFFFFF},
        {"EveryChannelBelowZero", "-1.0 -0.001 -50.0", 0x00000000},
        {"HugeValues", "1000000000000000000000000000000.0 -1000000000000000000000000000000.0 0.0", 0x00FF0000},
    };
}

class DiffuseColourTest : public SceneTextTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(DiffuseColourTest, EachChannelIsClampedToItsByte) {
    // A failed read must stop the test here, since the next line indexes the material list.
    ASSERT_EQ(Read(SceneText(FlatMaterial("3", "Paint", GetParam().rgb) + CameraText())), 0);
    const Shader* shader = ShaderManager::Get(build_.materials[0]);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->passes[0].textureFactor, GetParam().factor);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, DiffuseColourTest, testing::ValuesIn(ColourCases()),
                         [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

std::string TexturedMaterial(const std::string& body) {
    return Tag("MATERIAL", Tag("ID", "3") + Tag("NAME", "\"Stone\"") + body);
}

struct UntexturedCase {
    const char* name;
    std::string material;
    D3DCOLOR factor;
};

// No TEXTURE list: whatever the IDs say, the material has no texture and shows its colour,
// white when it gives none.
std::vector<UntexturedCase> UntexturedCases() {
    return {
        {"DiffuseIdWithColour",
         TexturedMaterial(Tag("DIFFUSETEXTUREID", "4") + Tag("REFLECTIONTEXTUREID", "-1") +
                          Tag("DIFFUSECOLOR", "0.0 1.0 0.0")),
         0x0000FF00},
        {"DiffuseIdWithoutColour", TexturedMaterial(Tag("DIFFUSETEXTUREID", "4") + Tag("REFLECTIONTEXTUREID", "-1")),
         0x00FFFFFF},
        {"ReflectionIdWithoutColour", TexturedMaterial(Tag("DIFFUSETEXTUREID", "-1") + Tag("REFLECTIONTEXTUREID", "8")),
         0x00FFFFFF},
        {"BothIdsWithColour",
         TexturedMaterial(Tag("DIFFUSETEXTUREID", "4") + Tag("REFLECTIONTEXTUREID", "8") +
                          Tag("DIFFUSECOLOR", "1.5 0.0 0.5")),
         0x00FF007F},
    };
}

class UntexturedMaterialTest : public SceneTextTest, public testing::WithParamInterface<UntexturedCase> {};

TEST_P(UntexturedMaterialTest, LoadsWithoutTextureInItsColour) {
    ASSERT_EQ(Read(SceneText(GetParam().material + CameraText())), 0)
        << (Messages().empty() ? "" : Messages()[0]);
    // Falling back to the colour is not an error, so it must leave no message.
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(build_.materials.size(), 1u);
    const Shader* shader = ShaderManager::Get(build_.materials[0]);
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->name.get(), "STONE");
    ASSERT_EQ(shader->passCount, 1u);
    EXPECT_EQ(shader->passes[0].textureName, nullptr);
    EXPECT_EQ(shader->passes[0].textureFactor, GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(Cases, UntexturedMaterialTest, testing::ValuesIn(UntexturedCases()),
                         [](const testing::TestParamInfo<UntexturedCase>& info) { return std::string(info.param.name); });

TEST_F(SceneTextTest, AFlatMaterialStillNeedsItsColour) {
    // With both IDs at -1 the white default does not apply: a missing colour makes the whole read
    // fail.
    EXPECT_EQ(Read(SceneText(TexturedMaterial(Tag("DIFFUSETEXTUREID", "-1") + Tag("REFLECTIONTEXTUREID", "-1")) +
                             CameraText())),
              -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], std::string("Error loading materials in ") + kScenePath + " ");
}

}  // namespace
