#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/disk_stream.h"
#include "files/file_system.h"
#include "temp_tree.h"

namespace {

// Every line Gets gives until it returns null; "<null>" marks a buffer left untouched.
std::vector<std::string> AllLines(Stream* stream, int size) {
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
    while (stream->Gets(buffer.data(), size)) {
        lines.emplace_back(buffer.data());
        if (lines.size() > 20) break;   // a runaway reader
    }
    return lines;
}

struct GetsCase {
    const char* name;
    const char* bytes;
    int size;
    std::vector<std::string> package;   // lines from a package member
    std::vector<std::string> disk;      // lines from the same bytes on the disk
};

const GetsCase kGetsCases[] = {
    {"LastLineWithoutEnd", "first line\r\nsecond line\r\nlast line without end", 64,
     {"first line", "second line"},
     {"first line\r\n", "second line\r\n", "last line without end"}},
    {"EveryLineEnded", "one\r\ntwo\r\n", 64, {"one", "two"}, {"one\r\n", "two\r\n"}},
    {"EmptyLines", "\r\n\r\nx\r\n", 64, {"", "", "x"}, {"\r\n", "\r\n", "x\r\n"}},
    // A longer line gives size - 1 bytes and loses the next one.
    {"LongLine", "abcdefgh\r\n", 5, {"abcd", "fgh"}, {"abcd", "efgh", "\r\n"}},
    // A line of exactly size - 1 bytes at the end of the data is kept.
    {"FullBufferAtTheEnd", "xy\r\nabcd", 5, {"xy", "abcd"}, {"xy\r\n", "abcd"}},
    // The byte after a carriage return is skipped unseen, whatever it is.
    {"LoneCarriageReturn", "ab\rcd\r\n", 64, {"ab", "d"}, {"ab\rcd\r\n"}},
    // A line feed alone does not end a package line.
    {"LineFeedOnly", "a\nb\r\nc\n", 64, {"a\nb"}, {"a\n", "b\r\n", "c\n"}},
    {"Empty", "", 64, {}, {}},
};

class GetsTest : public testing::TestWithParam<GetsCase> {
protected:
    void SetUp() override {
        tree.Write("content/t.txt", GetParam().bytes);
        ASSERT_EQ(MakeZip(tree, ZipTool::InfoZip, "content", "data.dat"), 0);
        tree.Enter();
        FileSystem::Init();
        ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    }
    void TearDown() override { FileSystem::Shutdown(); }
    TempTree tree;
};

TEST_P(GetsTest, PackageMemberStripsLineEndsAndLosesAnUnendedLastLine) {
    Stream* stream = FileSystem::Open("t.txt", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(AllLines(stream, GetParam().size), GetParam().package);
    FileSystem::Close(stream);
}

TEST_P(GetsTest, DiskFileKeepsLineEndsAndTheLastLine) {
    Stream* stream = FileSystem::Open("content/t.txt", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(AllLines(stream, GetParam().size), GetParam().disk);
    FileSystem::Close(stream);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetsTest, testing::ValuesIn(kGetsCases),
                         [](const testing::TestParamInfo<GetsCase>& info) { return std::string(info.param.name); });

TEST(GetsLimits, ABufferOfNoBytesGivesNull) {
    TempTree tree;
    tree.Write("t.txt", "abc\r\n");
    DiskStream disk;
    ASSERT_EQ(disk.Open(tree.Path("t.txt").c_str(), "rb"), 0);
    char buffer[4];
    EXPECT_EQ(disk.Gets(buffer, 0), nullptr);
    EXPECT_EQ(disk.Gets(nullptr, 4), nullptr);
}

}  // namespace
