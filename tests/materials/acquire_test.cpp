// Acquisition and release: textures load with the first user and go with the last.

#include "materials_fixture.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"

namespace {

using materials::DeviceFixture;

class AcquireTest : public DeviceFixture {};

// Follows one shader through its life: parsed without textures, loaded by the first Acquire, only
// counted by the second, and unloaded by the last Release.
TEST_F(AcquireTest, AScriptShaderLoadsItsTexturesWhileAcquired) {
    MakeTexture("rock.tga");
    WriteFile("data/shaders/stone.txt",
              "<SHADER><NAME>\"Stone\"</NAME><PASS><TEXTURE>\"rock\"</TEXTURE></PASS>"
              "<PASS><TEXTURE>\"rock\"</TEXTURE></PASS></SHADER>");
    ASSERT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
    const int32_t index = ShaderManager::Find("STONE");
    ASSERT_NE(index, -1);
    // This pointer is read again after each Acquire and Release below, so the entry has to stay at
    // its address while its counts change.
    const Shader* shader = ShaderManager::Get(index);
    EXPECT_EQ(shader->passes[0].texture, -1);
    EXPECT_EQ(TextureManager::Count(), 0);

    EXPECT_EQ(ShaderManager::Acquire("stone"), index);
    EXPECT_EQ(shader->refCount, 1);
    ASSERT_NE(shader->passes[0].texture, -1);
    EXPECT_EQ(shader->passes[0].texture, shader->passes[1].texture);
    // Each pass holds its own reference, so two passes naming "rock" share one texture with a
    // count of 2.
    EXPECT_EQ(TextureManager::Get(shader->passes[0].texture)->refCount, 2);
    EXPECT_EQ(ShaderManager::Acquire("STONE"), index);
    EXPECT_EQ(shader->refCount, 2);
    // Count gives the number of loaded textures, not of references, so it stays 1 however often
    // the shader is acquired.
    EXPECT_EQ(TextureManager::Count(), 1);

    EXPECT_EQ(ShaderManager::Release(index), 0);
    EXPECT_EQ(TextureManager::Count(), 1);
    EXPECT_EQ(ShaderManager::Release(index), 0);
    EXPECT_EQ(shader->refCount, 0);
    EXPECT_EQ(shader->passes[0].texture, -1);
    EXPECT_EQ(TextureManager::Count(), 0);
    // Stays in the table and can be acquired again.
    EXPECT_EQ(ShaderManager::Release(index), 0);
    // Releasing at zero succeeds but must not go to -1; otherwise the next Acquire would bring the
    // count to 0 and not 1.
    EXPECT_EQ(shader->refCount, 0);
    EXPECT_EQ(ShaderManager::Acquire("stone"), index);
    EXPECT_EQ(TextureManager::Count(), 1);
    EXPECT_EQ(ShaderManager::Release(-1), -1);
    EXPECT_EQ(ShaderManager::Release(9999), -1);
}

// The first pass names a texture that exists and the second one that does not. A failed Acquire
// has to leave neither loaded, and the second round shows that the first failure did not change
// the outcome.
TEST_F(AcquireTest, AMissingTextureFailsEveryTimeAndLeavesNothingLoaded) {
    MakeTexture("rock.tga");
    WriteFile("data/shaders/s.txt",
              "<SHADER><NAME>\"half\"</NAME><PASS><TEXTURE>\"rock\"</TEXTURE></PASS>"
              "<PASS><TEXTURE>\"nowhere\"</TEXTURE></PASS></SHADER>");
    ASSERT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ShaderManager::Acquire("half"), -1);
        EXPECT_EQ(TextureManager::Count(), 0);
        // The parsed shader stays in the table after the failure, so it can still be looked up by
        // name.
        const Shader* shader = ShaderManager::FindByName("half");
        EXPECT_EQ(shader->refCount, 0);
        EXPECT_EQ(shader->passes[0].texture, -1);
    }
    EXPECT_EQ(ShaderManager::Acquire("nothing_at_all"), -1);
    // A name that matches neither a shader nor a picture must not leave an entry behind.
    EXPECT_EQ(ShaderManager::Find("NOTHING_AT_ALL"), -1);
}

// The shader name is the picture name without folder and extension, in capitals:
// textures/Brick.tga gives BRICK. The pass keeps the name as it was passed in. A later "brick"
// therefore finds the same entry and only raises its count.
TEST_F(AcquireTest, AnUnknownNameBecomesATexturedShaderOfThatPicture) {
    MakeTexture("brick.tga");
    const int32_t index = ShaderManager::Acquire("textures/Brick.tga");
    ASSERT_NE(index, -1);
    const Shader* shader = ShaderManager::Get(index);
    EXPECT_STREQ(shader->name.get(), "BRICK");
    ASSERT_EQ(shader->passCount, 1u);
    EXPECT_STREQ(shader->passes[0].textureName.get(), "textures/Brick.tga");
    EXPECT_NE(shader->passes[0].texture, -1);
    EXPECT_EQ(shader->refCount, 1);
    EXPECT_EQ(ShaderManager::Acquire("brick"), index);
    EXPECT_EQ(shader->refCount, 2);
}

TEST_F(AcquireTest, CreateMakesTheFiveKinds) {
    MakeTexture("wood.tga");
    MakeTexture("sky.tga", "blue");
    // A flat colour needs no texture names. The last argument ends up in the texture factor, which
    // the pass reads as its first colour argument.
    const int32_t flat = ShaderManager::Create("paint", ShaderKind::FlatColor, nullptr, nullptr, 0xFF336699);
    const Shader* f = ShaderManager::Get(flat);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->passes[0].colorArg1, D3DTA_TFACTOR);
    EXPECT_EQ(f->passes[0].textureFactor, 0xFF336699u);
    EXPECT_EQ(f->passes[0].cullMode, D3DCULL_NONE);

    const int32_t sphere = ShaderManager::Create("dir/Chrome.X", ShaderKind::SphereMapped, "sky", nullptr, 0);
    const Shader* s = ShaderManager::Get(sphere);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name.get(), "CHROME");
    EXPECT_EQ(s->passes[0].texGen, kTexGenSphereReflection);
    EXPECT_NE(s->passes[0].texture, -1);
    EXPECT_EQ(s->refCount, 1);

    // The first name goes to the base pass and the second to the reflection pass, so the order of
    // these two arguments matters.
    const int32_t both = ShaderManager::Create("shiny", ShaderKind::TexturedWithReflection, "wood", "sky", 0);
    const Shader* b = ShaderManager::Get(both);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->passCount, 2u);
    EXPECT_EQ(b->passes[0].texGen, 0);
    EXPECT_EQ(b->passes[0].cullMode, D3DCULL_CW);
    EXPECT_STREQ(b->passes[1].textureName.get(), "sky");
    EXPECT_EQ(b->passes[1].texGen, kTexGenSphereReflection);
    EXPECT_EQ(b->passes[1].srcBlend, D3DBLEND_ZERO);
    EXPECT_EQ(b->passes[1].destBlend, D3DBLEND_ONE);

    // An existing name gains a reference whatever the kind.
    EXPECT_EQ(ShaderManager::Create("SHINY", ShaderKind::Untextured, nullptr, nullptr, 0), both);
    EXPECT_EQ(b->refCount, 2);
    // The value 7 stands for none of the kinds, and Create has to refuse it with -1.
    EXPECT_EQ(ShaderManager::Create("odd", static_cast<ShaderKind>(7), nullptr, nullptr, 0), -1);
    EXPECT_EQ(ShaderManager::Create("lost", ShaderKind::Textured, "missing", nullptr, 0), -1);
    // Unlike a parsed shader, one that Create could not finish must not stay in the table.
    EXPECT_EQ(ShaderManager::Find("LOST"), -1);
}

// The first pass reads the texture factor as its first colour argument and the second reads the
// diffuse colour. Only the first takes the new colour, while both get the same alpha and blend
// settings.
TEST_F(AcquireTest, SetColorTintsAndFades) {
    WriteFile("data/shaders/t.txt",
              "<SHADER><NAME>\"tint\"</NAME><PASS><COLOR><ARG1>\"PA_TFACTOR\"</ARG1></COLOR></PASS>"
              "<PASS><COLOR><ARG1>\"PA_DIFFUSE\"</ARG1></COLOR></PASS></SHADER>");
    ASSERT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
    const int32_t index = ShaderManager::Find("tint");
    // The shader has not been acquired here, so SetColor must work on an entry with a count of
    // zero. The value is ARGB: alpha 0x80 is 128 of 255, about half, over full red.
    ASSERT_EQ(ShaderManager::SetColor(index, 0x80FF0000), 0);
    const Shader* shader = ShaderManager::Get(index);
    EXPECT_EQ(shader->passes[0].textureFactor, 0x80FF0000u);
    EXPECT_EQ(shader->passes[1].textureFactor, 0u);
    for (uint32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(shader->passes[p].alphaOp, D3DTOP_SELECTARG1);
        EXPECT_EQ(shader->passes[p].alphaArg1, D3DTA_TFACTOR);
        EXPECT_EQ(shader->passes[p].srcBlend, D3DBLEND_SRCALPHA);
        EXPECT_EQ(shader->passes[p].destBlend, D3DBLEND_INVSRCALPHA);
    }
    EXPECT_EQ(ShaderManager::SetColor(-1, 0), -1);
}

TEST_F(AcquireTest, ShutdownReleasesEverything) {
    MakeTexture("rock.tga");
    ASSERT_NE(ShaderManager::Acquire("rock"), -1);
    ASSERT_NE(ShaderManager::Acquire("rock"), -1);
    // Two references are still held, so Shutdown must not depend on matching Release calls.
    // Afterwards even "rock", whose picture is still on disk, cannot be acquired until Init runs
    // again.
    ShaderManager::Shutdown();
    EXPECT_EQ(ShaderManager::GetNullShader(), -1);
    EXPECT_EQ(ShaderManager::Find("ROCK"), -1);
    EXPECT_EQ(ShaderManager::Acquire("rock"), -1);
    ASSERT_EQ(ShaderManager::Init(), 0);   // the fixture shuts down again
}

}  // namespace
