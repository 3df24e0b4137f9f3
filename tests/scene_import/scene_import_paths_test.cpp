// `tessaly scene import` on models that name files outside their own folder: a downloaded
// model must not pull a private file into a demo. Such files are refused and listed unless the
// author passes --allow-outside-paths; files inside the folder tree are read as before; only
// files that decode as pictures reach data/textures/; a binary glTF whose lengths run past
// its end is refused before the library allocates what they claim.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fx_scene/scene_fixture.h"
#include "render_core/core_fixture.h"

namespace {

namespace fs = std::filesystem;

// The glTF cases copy these installed files into the scratch folder, so the originals are only
// ever read.
constexpr char kTestModels[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/";

class SceneImportPaths : public coretest::ScratchFixture {
protected:
    // The base SetUp runs first because each relative path in these tests is meant to resolve
    // inside the scratch folder. model/sub/ is the model's own folder, model/ the place outside
    // it, and model/sub/deeper/ a folder below it.
    void SetUp() override {
        ScratchFixture::SetUp();
        ASSERT_EQ(system("mkdir -p data/scenes model/sub/deeper"), 0);
    }

    // Runs `tessaly scene import ARGS` in the demo; its output lands in import.txt.
    static int Import(const std::string& args) {
        const char* bin = getenv("TESSALY_BIN");
        // An ASSERT cannot be used in a function that returns a value, so the check records the
        // failure and the next line leaves with -1.
        EXPECT_NE(bin, nullptr) << "TESSALY_BIN is not set";
        if (!bin) return -1;
        // The program's path is quoted but ARGS is not, so that a flag can follow the file name.
        // Each run overwrites import.txt, so Output() and Says() speak of the latest import alone.
        const std::string command = "'" + std::string(bin) + "' scene import " + args + " >import.txt 2>&1";
        const int status = system(command.c_str());
        // system() gives a wait status, in which exit code 1 is stored as 256, so it has to be
        // unpacked. A shell ended by a signal gives -1, a value that no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Output() { return scenetest::ReadBytes("import.txt"); }

    static bool Says(const std::string& text) { return Output().find(text) != std::string::npos; }

    // Texture files the import wrote for a model.
    static size_t TexturesOf(const std::string& model) {
        size_t count = 0;
        // The iterator throws if data/textures is absent, so the folder must exist before this is
        // called, even after an import that failed.
        for (const auto& entry : fs::directory_iterator("data/textures")) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // The underscore keeps the textures of a model "mast" from being counted for "m".
            count += entry.path().filename().string().rfind(model + "_", 0) == 0;
        }
        return count;
    }

    // A 4 x 4 red PNG made by ImageMagick.
    static void Picture(const std::string& path) {
        ASSERT_EQ(system(("convert -size 4x4 xc:'#FF0000' '" + path + "'").c_str()), 0) << path;
    }

    // model/sub/m.obj: one triangle whose material's diffuse map is `texture`.
    static void ObjNaming(const std::string& texture) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before Import starts another process.
        std::ofstream("model/sub/m.mtl") << "newmtl paint\nKd 1 1 1\nmap_Kd " << texture << "\n";
        std::ofstream("model/sub/m.obj") << "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                            "vt 0 0\nvt 1 0\nvt 0 1\nusemtl paint\nf 1/1 2/2 3/3\n";
    }

    // model/sub/box.gltf: the library's textured box test model with its buffer and picture
    // where `buffer` and `image` say, relative to model/sub/.
    static void GltfWith(const std::string& buffer, const std::string& image) {
        std::ifstream in(std::string(kTestModels) + "BoxTextured.gltf");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The name is searched with its quotes, so only a whole JSON string matches. For
        // BoxTextured0.bin that is 16 + 2 characters, replaced by the new name with quotes of its
        // own.
        const auto swap = [&text](const std::string& from, const std::string& to) {
            const size_t at = text.find("\"" + from + "\"");
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size() + 2, "\"" + to + "\"");
        };
        swap("BoxTextured0.bin", buffer);
        swap("CesiumLogoFlat.png", image);
        std::ofstream("model/sub/box.gltf") << text;
        // The file really is put where the glTF points: "../x.bin" ends up as model/x.bin. A
        // refusal therefore comes from the place of the file and not from its absence.
        fs::copy_file(std::string(kTestModels) + "BoxTextured0.bin", "model/sub/" + buffer,
                      fs::copy_options::overwrite_existing);
        fs::copy_file(std::string(kTestModels) + "CesiumLogoFlat.png", "model/sub/" + image,
                      fs::copy_options::overwrite_existing);
    }
};

struct OutsideTexture {
    const char* name;
    const char* texture;  // as the material file names it; @ stands for the scratch folder
};

// WithParamInterface is used because TestWithParam would bring in a second testing::Test base
// beside the fixture's.
class SceneImportOutsideTexture : public SceneImportPaths, public testing::WithParamInterface<OutsideTexture> {};

TEST_P(SceneImportOutsideTexture, IsRefusedAndListedUnlessAllowed) {
    // The private picture lies in model/, above the model's folder model/sub/, and at the end
    // of a link inside it.
    Picture("model/outside.png");
    // The link's target must be absolute: a relative one is resolved from the link's own folder
    // and would mean model/sub/model/outside.png.
    fs::create_symlink(fs::absolute("model/outside.png"), "model/sub/link.png");
    std::string texture = GetParam().texture;
    // Only the @ is cut off, so "@/model/outside.png" becomes the scratch folder followed by
    // "/model/outside.png".
    if (texture[0] == '@') texture = dir_ + texture.substr(1);
    ObjNaming(texture);

    // A refused texture does not fail the import: the exit code stays 0 and the scene text is
    // still written. The message must repeat the name just as the material file spells it,
    // backslashes included.
    ASSERT_EQ(Import("model/sub/m.obj"), 0) << Output();
    EXPECT_TRUE(Says("refused: texture " + texture + ": outside the model's folder")) << Output();
    EXPECT_TRUE(Says("--allow-outside-paths reads them")) << Output();
    EXPECT_EQ(TexturesOf("m"), 0u) << Output();
    EXPECT_TRUE(scenetest::FileExists("data/scenes/m.txt"));

    // The same files are imported again with the flag. One texture now shows that the picture was
    // readable all along, so the zero above was due to the refusal.
    ASSERT_EQ(Import("model/sub/m.obj --allow-outside-paths"), 0) << Output();
    EXPECT_FALSE(Says("refused")) << Output();
    EXPECT_EQ(TexturesOf("m"), 1u) << Output();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SceneImportOutsideTexture,
    testing::Values(OutsideTexture{"Parent", "../outside.png"},
                    OutsideTexture{"Absolute", "@/model/outside.png"},
                    OutsideTexture{"BackslashParent", "..\\outside.png"},
                    OutsideTexture{"DownThenUp", "./deeper/../../outside.png"},
                    OutsideTexture{"RepeatedSeparators", "..//outside.png"},
                    OutsideTexture{"LinkBesideTheModel", "link.png"}),
    [](const testing::TestParamInfo<OutsideTexture>& info) { return info.param.name; });

TEST_F(SceneImportPaths, TexturesInsideTheFolderTreeAreReadAsBefore) {
    // Two of these climb or use a backslash and still end inside model/sub/, so the place a path
    // leads to must decide, not the presence of ".." in its text.
    const char* textures[] = {"inside.png", "./inside.png", "deeper/inside.png", "deeper/../inside.png",
                              "deeper\\inside.png"};
    Picture("model/sub/inside.png");
    Picture("model/sub/deeper/inside.png");
    for (const char* texture : textures) {
        ObjNaming(texture);
        // Every pass imports the same model name. Without a fresh folder, a texture left by the
        // spelling before could satisfy the count of 1.
        ASSERT_EQ(system("rm -rf data/textures && mkdir data/textures"), 0);
        ASSERT_EQ(Import("model/sub/m.obj"), 0) << Output();
        EXPECT_FALSE(Says("refused")) << texture << "\n" << Output();
        EXPECT_EQ(TexturesOf("m"), 1u) << texture << "\n" << Output();
    }
}

TEST_F(SceneImportPaths, AModelInTheCurrentFolderReadsItsTextures) {
    Picture("inside.png");
    std::ofstream("here.mtl") << "newmtl paint\nmap_Kd inside.png\n";
    std::ofstream("here.obj") << "mtllib here.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl paint\nf 1 2 3\n";
    // "here.obj" has no folder part, so its parent path is empty. That must be taken as the
    // current folder, or the picture beside the model would count as outside.
    ASSERT_EQ(Import("here.obj"), 0) << Output();
    EXPECT_FALSE(Says("refused")) << Output();
    EXPECT_EQ(TexturesOf("here"), 1u) << Output();
}

TEST_F(SceneImportPaths, AGltfBufferOutsideTheFolderIsRefusedAndNamed) {
    if (!scenetest::FileExists((std::string(kTestModels) + "BoxTextured.gltf").c_str())) {
        GTEST_SKIP() << "install assimp-testmodels";
    }
    GltfWith("../x.bin", "picture.png");
    // Unlike a lost picture, a lost buffer takes the geometry with it, so the import fails and
    // leaves neither a scene nor a texture, although picture.png lies inside the folder.
    EXPECT_EQ(Import("model/sub/box.gltf"), 1) << Output();
    EXPECT_TRUE(Says("not read, outside the model's folder: model/sub/../x.bin")) << Output();
    EXPECT_FALSE(scenetest::FileExists("data/scenes/box.txt"));
    EXPECT_EQ(TexturesOf("box"), 0u);

    ASSERT_EQ(Import("model/sub/box.gltf --allow-outside-paths"), 0) << Output();
    EXPECT_EQ(TexturesOf("box"), 1u) << Output();
}

TEST_F(SceneImportPaths, AGltfImageOutsideTheFolderIsRefusedAndListed) {
    if (!scenetest::FileExists((std::string(kTestModels) + "BoxTextured.gltf").c_str())) {
        GTEST_SKIP() << "install assimp-testmodels";
    }
    // Now the buffer is inside and only the picture is outside, so the geometry converts and the
    // exit code is 0.
    GltfWith("box.bin", "../picture.png");
    ASSERT_EQ(Import("model/sub/box.gltf"), 0) << Output();
    EXPECT_TRUE(Says("refused: texture ../picture.png: outside the model's folder")) << Output();
    EXPECT_EQ(TexturesOf("box"), 0u) << Output();

    ASSERT_EQ(Import("model/sub/box.gltf --allow-outside-paths"), 0) << Output();
    EXPECT_FALSE(Says("refused")) << Output();
    EXPECT_EQ(TexturesOf("box"), 1u) << Output();
}

TEST_F(SceneImportPaths, ATextureFileThatIsNotAPictureIsNotWritten) {
    struct Case {
        const char* file;
        std::string bytes;
    };
    const std::string secret = "private key material, not a picture at all\n";
    // Plain text comes under four extensions, then behind the opening bytes of three formats, so
    // neither a name nor a signature is enough to pass. The explicit lengths 4 and 8 keep exactly
    // the signature bytes.
    const Case cases[] = {
        {"notes.png", secret},
        {"notes.jpg", secret},
        {"notes.tga", secret},
        {"notes.bmp", secret},
        {"magic.bmp", "BM" + secret},
        {"magic.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + secret},
        {"magic.png", std::string("\x89PNG\r\n\x1A\n", 8) + secret},
        {"empty.tga", ""},
    };
    for (const Case& c : cases) {
        std::ofstream("model/sub/" + std::string(c.file), std::ios::binary) << c.bytes;
        ObjNaming(c.file);
        ASSERT_EQ(Import("model/sub/m.obj"), 0) << c.file << "\n" << Output();
        // These files lie inside the folder, so they are reported as dropped, not refused. No case
        // may write a texture, hence data/textures needs no clearing between passes.
        EXPECT_TRUE(Says(std::string("dropped: texture ") + c.file)) << c.file << "\n" << Output();
        EXPECT_EQ(TexturesOf("m"), 0u) << c.file << "\n" << Output();
    }
}

void Le32(std::string* out, uint32_t value) {
    // The lowest byte goes first: 0xFFFFFFF0 is written as F0 FF FF FF.
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

// A binary glTF of a JSON chunk and the lengths given; the JSON is a valid empty scene.
std::string Glb(uint32_t version, int64_t totalLength, int64_t jsonLength) {
    std::string json = R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"a"}]})";
    while (json.size() % 4 != 0) json += ' ';
    std::string out = "glTF";
    Le32(&out, version);
    // A negative argument asks for the true length: 12 bytes of file header, 8 of chunk header and
    // 76 of JSON give 96. The parameters are 64 bits wide so that 0xFFFFFFF0 is not taken for a
    // negative number.
    Le32(&out, static_cast<uint32_t>(totalLength < 0 ? 12 + 8 + json.size() : totalLength));
    Le32(&out, static_cast<uint32_t>(jsonLength < 0 ? json.size() : jsonLength));
    out += "JSON" + json;
    return out;
}

TEST_F(SceneImportPaths, ABinaryGltfWhoseLengthsPassItsEndIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Each case breaks one thing. "cut" still claims 96 bytes but ends after 16, and "header"
    // needs its explicit length of 7 because the literal holds zero bytes.
    const Case cases[] = {
        {"chunk", Glb(2, -1, 0xFFFFFFF0u), "a binary glTF chunk at byte 12 claims 4294967280 bytes, beyond the end"},
        {"total", Glb(2, 0xFFFFFF00u, -1), "the binary glTF header gives a length of 4294967040 bytes, beyond the file"},
        {"cut", Glb(2, -1, -1).substr(0, 16), "the binary glTF header gives a length of"},
        {"header", std::string("glTF\2\0\0", 7), "the binary glTF header is cut short"},
        {"version", Glb(3, -1, -1), "binary glTF version 3 is not read"},
    };
    for (const Case& c : cases) {
        const std::string file = std::string(c.name) + ".glb";
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(Import(file), 1) << c.name << "\n" << Output();
        EXPECT_TRUE(Says("tessaly scene: cannot import " + file + ": " + c.message)) << c.name << "\n" << Output();
        EXPECT_FALSE(scenetest::FileExists(("data/scenes/" + std::string(c.name) + ".txt").c_str()));
    }
}

TEST_F(SceneImportPaths, ABinaryGltfWithinItsLengthsIsHandedOn) {
    std::ofstream("fits.glb", std::ios::binary) << Glb(2, -1, -1);
    // The exit code is left unchecked, since only the length check matters here. Each refusal in
    // the test above contains "binary glTF", so its absence shows that the file got past that
    // check.
    Import("fits.glb");
    EXPECT_FALSE(Says("binary glTF")) << Output();
}

}  // namespace
