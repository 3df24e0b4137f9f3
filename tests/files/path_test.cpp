/*
 * Checks six path helpers that share one signature: an output buffer, a path and an int result.
 * Each row of a case table runs twice, once into a separate buffer and once with input and output
 * in the same one. The remaining tests run all the helpers against the length limit and null
 * arguments, where a refusal is -1 and, if there is a buffer, an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/path.h"

namespace {

using Helper = int (*)(char*, const char*);

struct PathCase {
    const char* name;
    Helper helper;
    const char* path;
    const char* expected;
};

class PathHelperTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathHelperTest, GivesTheExpectedPart) {
    const PathCase& c = GetParam();
    char out[kMaxPath];
    // The fill makes a missing terminator show up as trailing x characters in the comparison.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(c.helper(out, c.path), 0);
    EXPECT_STREQ(out, c.expected);
}

TEST_P(PathHelperTest, WorksInPlace) {
    const PathCase& c = GetParam();
    char buffer[kMaxPath];
    strcpy(buffer, c.path);
    // Input and output are the same memory here, so a helper must not overwrite characters it has
    // still to read.
    EXPECT_EQ(c.helper(buffer, buffer), 0);
    EXPECT_STREQ(buffer, c.expected);
}

// PathStripExtension cuts at the last dot anywhere, so dir.x/file becomes dir, while PathExtension
// and PathBaseName ignore a dot before the last separator and give an empty string and file for
// that same path.
const PathCase kPathCases[] = {
    {"NormalizeLowers", NormalizePath, "Data/Shaders/A.TXT", "data/shaders/a.txt"},
    {"NormalizeBackslashes", NormalizePath, "data\\shaders\\a.txt", "data/shaders/a.txt"},
    {"NormalizeRuns", NormalizePath, "data//\\/shaders\\\\a.txt", "data/shaders/a.txt"},
    {"NormalizeTrailing", NormalizePath, "data\\shaders\\\\", "data/shaders/"},
    {"NormalizeLeading", NormalizePath, "\\\\data", "/data"},
    {"NormalizeEmpty", NormalizePath, "", ""},
    {"DirectoryKeepsSeparator", PathDirectory, "data/textures/wall.tga", "data/textures/"},
    {"DirectoryBackslash", PathDirectory, "data\\textures\\wall.tga", "data\\textures\\"},
    {"DirectoryNone", PathDirectory, "wall.tga", ""},
    {"DirectoryOfDirectory", PathDirectory, "data/shaders/", "data/shaders/"},
    {"FileName", PathFileName, "data/textures/wall.tga", "wall.tga"},
    {"FileNameMixedSeparators", PathFileName, "data/x\\wall.tga", "wall.tga"},
    {"FileNameNoSeparator", PathFileName, "wall.tga", "wall.tga"},
    {"FileNameOfDirectory", PathFileName, "data/", ""},
    {"BaseName", PathBaseName, "data/textures/wall.tga", "wall"},
    {"BaseNameLastDot", PathBaseName, "data/a.b.tga", "a.b"},
    {"BaseNameNoDot", PathBaseName, "data/readme", "readme"},
    {"BaseNameDotInDirectory", PathBaseName, "dir.x/file", "file"},
    {"BaseNameHidden", PathBaseName, "dir/.profile", ""},
    {"StripExtension", PathStripExtension, "data/textures/wall.tga", "data/textures/wall"},
    {"StripExtensionNoDot", PathStripExtension, "data/readme", "data/readme"},
    {"StripExtensionDotInDirectory", PathStripExtension, "dir.x/file", "dir"},
    {"ExtensionNoDot", PathExtension, "readme", ""},
    {"ExtensionDotInDirectory", PathExtension, "dir.x/file", ""},
    {"Extension", PathExtension, "a.tga", "tga"},
    {"ExtensionLastDot", PathExtension, "data/a.b.TGA", "TGA"},
    {"ExtensionTrailingDot", PathExtension, "data/a.", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, PathHelperTest, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

const Helper kHelpers[] = {NormalizePath, PathDirectory, PathFileName, PathBaseName, PathStripExtension, PathExtension};

TEST(PathHelperLimits, AcceptsTheLongestPath) {
    const std::string longest(kMaxPath - 1, 'a');
    for (Helper helper : kHelpers) {
        char out[kMaxPath];
        EXPECT_EQ(helper(out, longest.c_str()), 0);
    }
    char out[kMaxPath];
    // The loop checks acceptance alone, since PathExtension, for one, has an empty result here.
    // NormalizePath must give back all kMaxPath - 1 characters, which fill the buffer together
    // with the terminator.
    NormalizePath(out, longest.c_str());
    EXPECT_EQ(std::string(out), longest);
}

TEST(PathHelperLimits, RefusesLongerPathsWithAnEmptyResult) {
    // Guard bytes after the buffer show that nothing is written past it.
    const std::string tooLong = std::string(kMaxPath, 'a') + ".tga";
    for (Helper helper : kHelpers) {
        char out[kMaxPath + 8];
        memset(out, 'x', sizeof out);
        // The limit holds for the input, not the result: PathExtension is refused too, although
        // tga would fit easily.
        EXPECT_EQ(helper(out, tooLong.c_str()), -1);
        EXPECT_STREQ(out, "");
        EXPECT_EQ(out[kMaxPath], 'x');
    }
}

TEST(PathHelperLimits, RefusesNull) {
    for (Helper helper : kHelpers) {
        // Starts non-empty so that the empty result has to be written by the helper.
        char out[kMaxPath] = "x";
        EXPECT_EQ(helper(out, nullptr), -1);
        EXPECT_STREQ(out, "");
        EXPECT_EQ(helper(nullptr, "a"), -1);
    }
}

}  // namespace
