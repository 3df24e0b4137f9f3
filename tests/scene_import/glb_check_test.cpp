// The lengths of a binary glTF checked before the import library trusts them: the files of
// other tools pass, and every cut copy of one is refused without reading past its end.
// (The library reads no glTF 1.0 binary files; its one test model of that kind is cut short.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/model/glb_check.h"

namespace {

namespace fs = std::filesystem;

constexpr char kModels[] = "/usr/share/assimp/models/";

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Check(const std::string& bytes, std::string* why) {
    std::istringstream in(bytes);
    return CheckGlbLayout(in, bytes.size(), why);
}

TEST(GlbCheck, TheLibrarysOwnBinaryGltfFilesPass) {
    const std::string folder = std::string(kModels) + "glTF2";
    std::error_code error;
    if (!fs::is_directory(folder, error)) GTEST_SKIP() << "install assimp-testmodels";
    size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.path().extension() != ".glb") continue;
        std::string why;
        EXPECT_EQ(Check(Bytes(entry.path()), &why), 0) << entry.path() << ": " << why;
        ++checked;
    }
    EXPECT_GE(checked, 4u);
}

TEST(GlbCheck, EveryCutCopyIsRefused) {
    const std::string path = std::string(kModels) + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
    if (!fs::exists(path)) GTEST_SKIP() << "install assimp-testmodels";
    const std::string bytes = Bytes(path);
    for (size_t size = 4; size < bytes.size(); ++size) {
        std::string why;
        EXPECT_EQ(Check(bytes.substr(0, size), &why), -1) << size;
        EXPECT_FALSE(why.empty());
    }
}

TEST(GlbCheck, OtherFilesAreLeftToTheLibrary) {
    const std::string cases[] = {"", "glT", "{ \"asset\": {} }", std::string("\0\0\0\0glTF", 8)};
    for (const std::string& bytes : cases) {
        std::string why;
        EXPECT_EQ(Check(bytes, &why), 0) << bytes;
    }
}

}  // namespace
