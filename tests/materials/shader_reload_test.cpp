// Shader scripts read again while the demo runs: shaders change in place, keeping their
// indices, references and loaded textures; a file with any fault changes nothing. And which
// loaded pictures a changed file stands for.

#include "materials_fixture.h"
#include "render/picture_change.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"

namespace {

using materials::DeviceFixture;
using materials::Messages;

// Overwrites script files while their shaders are loaded and checks what ReloadFile does to the
// shaders, their references and their textures. StartWithStoneInUse sets up the common starting
// point, and the tests that use it give its one reference back with Release at the end.
// TextureManager::Count shows whether a texture was leaked or dropped too early.
// ShaderReloadRefusal runs one test over several faulty files, while PictureChangeTest needs no
// device and only compares pairs of names.
std::string ShaderText(const std::string& name, const std::string& texture) {
    return "<SHADER><NAME>\"" + name + "\"</NAME><PASS><TEXTURE>\"" + texture + "\"</TEXTURE></PASS></SHADER>";
}

class ShaderReloadTest : public DeviceFixture {
protected:
    // "STONE" from stone.txt, acquired once: its pass holds the texture "rock".
    int32_t StartWithStoneInUse() {
        // Both pictures exist from the start, but only "rock" is named by the script, so Acquire
        // loads one texture.
        MakeTexture("rock.tga");
        MakeTexture("moss.tga", "green");
        WriteFile("data/shaders/stone.txt", ShaderText("Stone", "rock"));
        EXPECT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
        return ShaderManager::Acquire("STONE");
    }
    static std::string PassTexture(int32_t shader) {
        // A pass without a loaded texture gives an empty string, so the test reports a mismatch
        // and does not crash.
        const NamedTexture* texture = TextureManager::Get(ShaderManager::Get(shader)->passes[0].texture);
        return texture ? texture->name : "";
    }
};

TEST_F(ShaderReloadTest, AShaderInUseChangesInPlaceWithItsTextures) {
    const int32_t stone = StartWithStoneInUse();
    ASSERT_NE(stone, -1);
    // Code that kept this pointer must still see the shader after the reload, so the address is
    // compared as well as the index.
    Shader* const address = ShaderManager::Get(stone);
    WriteFile("data/shaders/stone.txt", ShaderText("Stone", "moss"));
    EXPECT_EQ(ShaderManager::ReloadFile("data/shaders/stone.txt"), 0);
    EXPECT_EQ(ShaderManager::Find("STONE"), stone);
    EXPECT_EQ(ShaderManager::Get(stone), address);
    // The reload neither adds nor drops a reference, so the single Release below is enough to
    // unload everything.
    EXPECT_EQ(address->refCount, 1);
    EXPECT_EQ(PassTexture(stone), "moss");
    EXPECT_EQ(TextureManager::Count(), 1) << "the old texture went with the old passes";
    EXPECT_EQ(ShaderManager::Release(stone), 0);
    EXPECT_EQ(TextureManager::Count(), 0);
}

TEST_F(ShaderReloadTest, NewNamesAreAddedAndDroppedOnesStay) {
    const int32_t stone = StartWithStoneInUse();
    // The file no longer mentions STONE. A reload never removes a shader, so its holder keeps it
    // with the old texture.
    WriteFile("data/shaders/stone.txt", ShaderText("Grass", "moss"));
    EXPECT_EQ(ShaderManager::ReloadFile("data/shaders/stone.txt"), 0);
    EXPECT_NE(ShaderManager::Find("GRASS"), -1);
    EXPECT_EQ(ShaderManager::Find("STONE"), stone);
    EXPECT_EQ(PassTexture(stone), "rock");
    EXPECT_EQ(ShaderManager::Release(stone), 0);
}

// The message is a fragment that must occur in the first message logged, not the full text.
struct BrokenFile {
    const char* name;
    std::string text;
    const char* message;
};

class ShaderReloadRefusal : public ShaderReloadTest, public testing::WithParamInterface<BrokenFile> {};

TEST_P(ShaderReloadRefusal, ChangesNothing) {
    const int32_t stone = StartWithStoneInUse();
    // Comparing the array's address shows that the passes were left alone, not rebuilt with equal
    // content.
    const ShaderPass* passes = ShaderManager::Get(stone)->passes.get();
    const int32_t shaders = ShaderManager::Find("GRASS");
    // Clears whatever the set-up logged, so that front() below is the first message of the reload.
    Messages().clear();
    WriteFile("data/shaders/stone.txt", GetParam().text);
    EXPECT_EQ(ShaderManager::ReloadFile("data/shaders/stone.txt"), -1);
    EXPECT_EQ(ShaderManager::Get(stone)->passes.get(), passes);
    EXPECT_EQ(PassTexture(stone), "rock");
    EXPECT_EQ(ShaderManager::Find("GRASS"), shaders) << "no shader of the file was added";
    EXPECT_EQ(TextureManager::Count(), 1) << "nothing loaded for the refused passes stays";
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find(GetParam().message), std::string::npos) << Messages().front();
    EXPECT_EQ(ShaderManager::Release(stone), 0);
}

// In the first three rows a sound Grass shader comes before the fault, so the reload must hold
// back what it has already read until the whole file has passed. The third row fails only because
// STONE is in use and needs its texture at once.
const BrokenFile kBrokenFiles[] = {
    {"ShaderWithoutName", ShaderText("Grass", "moss") + "<SHADER><PASS></PASS></SHADER>", "has no name"},
    {"NameTwiceInTheFile", ShaderText("Grass", "moss") + ShaderText("grass", "rock"), "already been parsed"},
    {"TextureOfAShaderInUseMissing", ShaderText("Grass", "moss") + ShaderText("Stone", "nowhere"), "STONE"},
    {"NotMarkup", "<SHADER><NAME>\"Grass\"</NAME", "Error parsing"},
};

// The name field becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, ShaderReloadRefusal, testing::ValuesIn(kBrokenFiles),
                         [](const testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

TEST_F(ShaderReloadTest, AShaderNotInUseTakesTexturesThatAreMissingUntilItIsUsed) {
    MakeTexture("rock.tga");
    WriteFile("data/shaders/stone.txt", ShaderText("Stone", "rock"));
    ASSERT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
    // Nobody holds STONE here, so the reload loads no textures and the missing picture goes
    // unnoticed until Acquire.
    WriteFile("data/shaders/stone.txt", ShaderText("Stone", "nowhere"));
    EXPECT_EQ(ShaderManager::ReloadFile("data/shaders/stone.txt"), 0);
    EXPECT_EQ(ShaderManager::Acquire("STONE"), -1) << "as when the script was read at start-up";
}

struct PictureChange {
    const char* loadName;
    const char* changed;
    bool affects;
};

class PictureChangeTest : public testing::TestWithParam<PictureChange> {};

TEST_P(PictureChangeTest, Matches) {
    EXPECT_EQ(ChangeAffectsPicture(GetParam().loadName, GetParam().changed), GetParam().affects)
        << GetParam().loadName << " / " << GetParam().changed;
}

// Case, slash direction and extension do not matter, and the endings @rgb and @alpha count as the
// same picture while @other does not. The directory and the whole base name must match, so
// wallpaper is not wall. An empty path matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureChangeTest,
    testing::Values(PictureChange{"data/textures/WALL", "data/textures/wall.tga", true},
                    PictureChange{"data/textures/WALL", "data/textures/wall.jpg", true},
                    PictureChange{"data/textures/WALL", "data/textures/wall@rgb.jpg", true},
                    PictureChange{"data/textures/WALL", "data/textures/wall@alpha.jpg", true},
                    PictureChange{"data/textures/WALL", "Data\\Textures\\WALL.BMP", true},
                    PictureChange{"data/images/PIC.TGA", "data/images/pic.jpg", true},
                    PictureChange{"data/textures/WALL", "data/textures/wallpaper.tga", false},
                    PictureChange{"data/textures/WALL", "data/images/wall.tga", false},
                    PictureChange{"data/textures/WALL", "data/textures/wall@other.jpg", false},
                    PictureChange{"data/textures/WALL", "", false}));

}  // namespace
