/*
 * Checks that whole-file reads stop at the caller's byte cap, for package members and for loose
 * files alike. The fixture builds a package whose members state false sizes, lays sparse files
 * beside it and opens both through FileSystem, while a message sink keeps the last error text in a
 * global for a later comparison. The last test needs neither disk nor package: it feeds
 * ReadWholeStream from memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_system.h"
#include "files/memory_stream.h"
#include "files/whole_file.h"
#include "platform/base/error_box.h"
#include "temp_tree.h"

namespace {

// Taken from the limit itself, so the sizes just at and just over the cap follow when it changes.
constexpr size_t kCap = kMarkupReadLimit.bytes;
// 4,026,531,840 still fits the 32-bit size field of a plain zip entry.
constexpr uint64_t kFourGigabytes = 0xF0000000u;

std::string g_lastMessage;

int KeepMessage(const char* /*caption*/, const char* text) {
    g_lastMessage = text;
    return 1;
}

// A package whose members claim sizes of their own, made by Python's zipfile, and loose files
// made sparse so that a huge one costs no disk.
class ReadLimitTest : public testing::Test {
protected:
    void SetUp() override {
        // Each argument is path=claimed:actual, so claims_100.txt states 100 bytes but holds
        // 1048576. The leading spaces keep the arguments apart.
        const std::string members =
            " data/claims_4gb.txt=" + std::to_string(kFourGigabytes) + ":64" +
            " data/claims_over_cap.txt=" + std::to_string(kCap + 1) + ":64" +
            " data/claims_100.txt=100:1048576" +
            " data/honest.txt=64:64";
        ASSERT_EQ(tree.Run("python3 '" TESSALY_ZIP_BOMB_SCRIPT "' data.dat" + members), 0);
        tree.MakeDirectory("data");
        Sparse("data/loose_over_cap.txt", kCap + 1);
        Sparse("data/loose_at_cap.txt", kCap);
        // Must precede AddPackage and the tests' reads, which name their files relative to the
        // current directory.
        tree.Enter();
        FileSystem::Init();
        ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
        SetMessageSink(KeepMessage);
        // The global outlives each test, so a message left by an earlier one could otherwise
        // satisfy a comparison.
        g_lastMessage.clear();
    }
    void TearDown() override {
        SetMessageSink(nullptr);
        // Runs before the fixture's tree is destroyed, so the package is given up while its
        // directory still exists.
        FileSystem::Shutdown();
    }

    void Sparse(const std::string& relative, uint64_t size) {
        tree.Write(relative, "");
        // Growing an empty file fills it with zeros.
        std::filesystem::resize_file(tree.Path(relative), size);
    }

    TempTree tree;
};

struct BombCase {
    const char* name;
    const char* path;
    WholeFileStatus status;
    size_t size;  // bytes read when the status is Read
};

TEST_F(ReadLimitTest, EveryFileIsTakenOnlyUpToItsReadersCap) {
    // Loose and packaged names differ on purpose: the disk is searched first, so a loose file of
    // the same name would hide the member. The size is compared only for Read.
    const BombCase cases[] = {
        {.name = "a member claiming 4 GB is refused before it is inflated",
         .path = "data/claims_4gb.txt", .status = WholeFileStatus::TooLarge, .size = 0},
        {.name = "a member claiming one byte over the cap is refused",
         .path = "data/claims_over_cap.txt", .status = WholeFileStatus::TooLarge, .size = 0},
        {.name = "a member inflating past its claim is read no further and fails its checksum",
         .path = "data/claims_100.txt", .status = WholeFileStatus::Unreadable, .size = 0},
        {.name = "an honest member reads whole", .path = "data/honest.txt", .status = WholeFileStatus::Read, .size = 64},
        {.name = "a loose file over the cap is refused",
         .path = "data/loose_over_cap.txt", .status = WholeFileStatus::TooLarge, .size = 0},
        {.name = "a loose file of exactly the cap reads whole",
         .path = "data/loose_at_cap.txt", .status = WholeFileStatus::Read, .size = kCap},
        {.name = "a missing file is missing", .path = "data/none.txt", .status = WholeFileStatus::Missing, .size = 0},
    };
    for (const BombCase& c : cases) {
        // A fresh object per case, so bytes from an earlier read cannot upset the check that a
        // refused file leaves none.
        WholeFile file;
        EXPECT_EQ(ReadWholeFile(c.path, kMarkupReadLimit, &file), c.status) << c.name;
        if (c.status == WholeFileStatus::Read) {
            // Fatal, because the checks below index the buffer.
            ASSERT_TRUE(file.bytes) << c.name;
            EXPECT_EQ(file.size, c.size) << c.name;
            EXPECT_EQ(file.bytes[file.size], 0) << c.name << ": a zero follows the bytes";
        } else {
            EXPECT_FALSE(file.bytes) << c.name;
        }
    }
}

TEST_F(ReadLimitTest, ARefusedFileIsNamedWithItsSizeAndTheCap) {
    WholeFile file;
    ASSERT_EQ(ReadWholeFile("data/claims_over_cap.txt", kMarkupReadLimit, &file), WholeFileStatus::TooLarge);
    // The size reported is the claimed one, though the member holds just 64 bytes.
    EXPECT_EQ(g_lastMessage, "data/claims_over_cap.txt is too large for a markup file: " + std::to_string(kCap + 1) +
                                 " bytes, at most 64 MB");
}

TEST_F(ReadLimitTest, ASeekToAMembersEndLeavesItReadableFromTheStart) {
    Stream* stream = FileSystem::Open("data/honest.txt", "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->Seek(0, kSeekEnd), 0);
    EXPECT_EQ(stream->Tell(), 64);
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1, 1), 0) << "nothing is read at the end";
    // Moves back from 64 to 56, so the eight bytes read are the member's last.
    ASSERT_EQ(stream->Seek(-8, kSeekEnd), 0);
    char tail[8];
    ASSERT_EQ(stream->Read(tail, sizeof tail, 1), 1);
    EXPECT_EQ(std::string(tail, sizeof tail), "<A>1</A>");
    FileSystem::Close(stream);
}

TEST(ReadWholeStreamTest, StreamsOfAnyLengthUnderTheCapReadWhole) {
    // Length 0 must give Read with no bytes, unlike the null stream below, which is Missing.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{200000}}) {
        std::vector<uint8_t> data(size);
        // The values repeat every 256 bytes, since 7 is odd, so a shift by fewer bytes than that
        // shows up in the comparison.
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7);
        MemoryStream stream(data.data(), data.size());
        WholeFile file;
        ASSERT_EQ(ReadWholeStream(&stream, kSceneCacheReadLimit, nullptr, &file), WholeFileStatus::Read) << size;
        EXPECT_EQ(std::vector<uint8_t>(file.bytes.get(), file.bytes.get() + file.size), data) << size;
    }
    WholeFile file;
    EXPECT_EQ(ReadWholeStream(nullptr, kSceneCacheReadLimit, nullptr, &file), WholeFileStatus::Missing);
}

}  // namespace
