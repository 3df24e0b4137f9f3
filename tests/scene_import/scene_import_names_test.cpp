// `tessaly scene import` names materials and textures after the scene it writes, not after the
// model file (models downloaded from the web are all called scene.gltf), and never replaces a
// texture file of the demo that the scene's own earlier import did not write.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fx_scene/scene_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr char kBoxTextured[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/";
constexpr char kBoxBinary[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";

// Runs `tessaly scene import ARGS` in the current folder; its output lands in import.txt.
int Import(const std::string& args) {
    const char* bin = getenv("TESSALY_BIN");
    EXPECT_NE(bin, nullptr) << "TESSALY_BIN is not set";
    if (!bin) return -1;
    const int status = system(("'" + std::string(bin) + "' scene import " + args + " >import.txt 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output() { return scenetest::ReadBytes("import.txt"); }

std::set<std::string> TextureFiles() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("data/textures")) names.insert(entry.path().filename().string());
    return names;
}

// A picture of one colour made by ImageMagick, in the format the name's extension says.
void Picture(const std::string& path, const char* colour) {
    ASSERT_EQ(system(("convert -size 4x4 xc:'" + std::string(colour) + "' '" + path + "'").c_str()), 0) << path;
}

class SceneImportNames : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (!scenetest::FileExists(kBoxBinary)) GTEST_SKIP() << "install assimp-testmodels";
    }

    int RedPixels(const std::string& scene) {
        std::string upper = scene;
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(effect_.Load((upper + ".TXT").c_str()), 0);
        effect_.Start(0.0f);
        int red = 0;
        for (uint32_t p : Frame(0.0f)) red += (p & 0xFFFFFF) == 0xFF0000u;
        return red;
    }
};

// The library's textured box saved twice as scene.gltf, once with its own picture and once with
// a red one of the same file name.
TEST_F(SceneImportNames, TwoModelsOfOneNameKeepTheirOwnTexturesAndMaterialsInTwoScenes) {
    for (const char* folder : {"model/a", "model/b"}) {
        fs::create_directories(folder);
        fs::copy_file(std::string(kBoxTextured) + "BoxTextured.gltf", std::string(folder) + "/scene.gltf");
        fs::copy_file(std::string(kBoxTextured) + "BoxTextured0.bin", std::string(folder) + "/BoxTextured0.bin");
    }
    fs::copy_file(std::string(kBoxTextured) + "CesiumLogoFlat.png", "model/a/CesiumLogoFlat.png");
    Picture("model/b/CesiumLogoFlat.png", "#FF0000");
    ASSERT_EQ(Import("model/a/scene.gltf data/scenes/a.txt --no-default-lights"), 0) << Output();
    ASSERT_EQ(Import("model/b/scene.gltf data/scenes/b.txt --no-default-lights"), 0) << Output();
    EXPECT_TRUE(scenetest::FileExists("data/textures/a_cesiumlogoflat.tga"));
    EXPECT_TRUE(scenetest::FileExists("data/textures/b_cesiumlogoflat.tga"));
    EXPECT_NE(scenetest::ReadBytes("data/scenes/a.txt").find("<NAME>\"A_TEXTURE\"</NAME>"), std::string::npos);
    EXPECT_NE(scenetest::ReadBytes("data/scenes/b.txt").find("<NAME>\"B_TEXTURE\"</NAME>"), std::string::npos);
    EXPECT_EQ(RedPixels("a"), 0) << "scene a shows its own picture";
    EXPECT_GT(RedPixels("b"), 1000) << "scene b shows the red one";
}

struct Occupant {
    const char* name;
    void (*place)();             // what lies in the demo before the import into data/scenes/one.txt
    const char* written;         // the texture file the import writes
    const char* kept;            // a file that must keep its bytes, or null
    const char* removed;         // a file the import removes, or null
};

class SceneImportTextureName : public SceneImportNames, public testing::WithParamInterface<Occupant> {};

TEST_P(SceneImportTextureName, IsReplacedOnlyWhenTheScenesOwn) {
    const Occupant& c = GetParam();
    c.place();
    const std::string kept = c.kept ? scenetest::ReadBytes(c.kept) : "";
    std::set<std::string> firstFiles;
    for (int run = 0; run < 2; ++run) {  // a second import of the scene keeps the names of the first
        ASSERT_EQ(Import(std::string(kBoxBinary) + " data/scenes/one.txt"), 0) << Output();
        EXPECT_NE(scenetest::ReadBytes("data/scenes/one.txt").find("<FILE>\"" + std::string(c.written) + "\"</FILE>"),
                  std::string::npos)
            << Output();
        EXPECT_TRUE(scenetest::FileExists(("data/textures/" + std::string(c.written)).c_str())) << Output();
        if (c.kept) {
            EXPECT_EQ(scenetest::ReadBytes(c.kept), kept) << c.kept;
        }
        if (c.removed) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.removed))) << c.removed;
        }
        if (run == 0) {
            firstFiles = TextureFiles();
        } else {
            EXPECT_EQ(TextureFiles(), firstFiles) << "no new file for the same texture";
        }
        if (run == 0 && c.removed) {
            EXPECT_NE(Output().find(std::string("removed the old texture ") + fs::absolute(c.removed).string()), std::string::npos)
                << Output();
        }
        if (run == 0 && std::string(c.written) != "one_embedded0.tga") {
            EXPECT_NE(Output().find("warning: the texture name one_embedded0 belongs to other files in data/textures/: "
                                    "written as " + std::string(c.written)),
                      std::string::npos)
                << Output();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneImportTextureName,
    testing::Values(
        Occupant{"Free", [] {}, "one_embedded0.tga", nullptr, nullptr},
        // Another scene's or the author's picture of that name.
        Occupant{"SomeoneElsesPicture", [] { Picture("data/textures/one_embedded0.tga", "#FF0000"); },
                 "one_embedded0_2.tga", "data/textures/one_embedded0.tga", nullptr},
        Occupant{"SomeoneElsesPictureOfAnotherKind", [] { Picture("data/textures/one_embedded0.jpg", "#FF0000"); },
                 "one_embedded0_2.tga", "data/textures/one_embedded0.jpg", nullptr},
        // A pair is found before a Targa of the same name.
        Occupant{"SomeoneElsesPair",
                 [] {
                     Picture("data/textures/one_embedded0@rgb.jpg", "#FF0000");
                     Picture("data/textures/one_embedded0@alpha.jpg", "#FFFFFF");
                 },
                 "one_embedded0_2.tga", "data/textures/one_embedded0@rgb.jpg", nullptr},
        // A link is never written through.
        Occupant{"ALinkToAFileElsewhere",
                 [] {
                     Picture("elsewhere.tga", "#FF0000");
                     fs::create_symlink(fs::absolute("elsewhere.tga"), "data/textures/one_embedded0.tga");
                 },
                 "one_embedded0_2.tga", "elsewhere.tga", nullptr},
        // The scene's own earlier import, its text since removed: the same bytes do no harm.
        Occupant{"TheSamePicture",
                 [] {
                     ASSERT_EQ(Import(std::string(kBoxBinary) + " data/scenes/one.txt"), 0);
                     fs::remove("data/scenes/one.txt");
                 },
                 "one_embedded0.tga", nullptr, nullptr},
        // The scene's own earlier import, whose text names the file.
        Occupant{"TheScenesOwnOlderPicture",
                 [] {
                     Picture("data/textures/one_embedded0.tga", "#FF0000");
                     std::ofstream("data/scenes/one.txt")
                         << "<SCENE><TEXTURE><ID>1</ID><FILE>\"one_embedded0.tga\"</FILE></TEXTURE></SCENE>\n";
                 },
                 "one_embedded0.tga", nullptr, nullptr},
        // An older import of the scene wrote a JPEG of that name: it goes, since a Targa of an
        // older import would likewise hide a new JPEG (the engine tries .tga, .bmp, .jpg).
        Occupant{"TheScenesOwnPictureOfAnotherKind",
                 [] {
                     Picture("data/textures/one_embedded0.jpg", "#FF0000");
                     std::ofstream("data/scenes/one.txt")
                         << "<SCENE><TEXTURE><ID>1</ID><FILE>\"c:\\\\maps\\\\one_embedded0.jpg\"</FILE></TEXTURE></SCENE>\n";
                 },
                 "one_embedded0.tga", nullptr, "data/textures/one_embedded0.jpg"}),
    [](const testing::TestParamInfo<Occupant>& info) { return info.param.name; });

}  // namespace
