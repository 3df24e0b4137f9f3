// The in-memory stream behaves like a disk file for the operations that write and read back
// built data.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "files/memory_stream.h"

namespace {

// Builds the string from a range, not from a C string, so zero bytes inside the data survive the
// comparison.
std::string Contents(const MemoryStream& stream) {
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

TEST(MemoryStreamTest, WritesThenReadsBackWholeItems) {
    MemoryStream stream;
    ASSERT_EQ(stream.Open("ignored", "wb"), 0);
    const uint32_t values[3] = {1, 0xDEADBEEF, 3};
    EXPECT_EQ(stream.Write(values, sizeof values[0], 3), 3);
    EXPECT_EQ(stream.Print("xy"), 0);
    // Three 4-byte values and the two characters of "xy": 12 + 2 = 14.
    EXPECT_EQ(stream.Tell(), 14);
    ASSERT_EQ(stream.Open("ignored", "rb"), 0) << "reopening for reading rewinds and keeps the bytes";
    uint32_t back[3] = {};
    EXPECT_EQ(stream.Read(back, sizeof back[0], 3), 3);
    EXPECT_EQ(memcmp(back, values, sizeof values), 0);
    // The failed read of a 4-byte item must not use up the two remaining bytes, because the next
    // read still expects them.
    uint32_t tail = 0;
    EXPECT_EQ(stream.Read(&tail, 4, 1), 0) << "two bytes left make no whole item";
    char two[2];
    EXPECT_EQ(stream.Read(two, 1, 5), 2) << "a short read gives what is there";
    EXPECT_EQ(stream.Read(two, 1, 1), 0);
    ASSERT_EQ(stream.Open(nullptr, "wb"), 0);
    EXPECT_TRUE(stream.Bytes().empty()) << "'w' empties it";
}

TEST(MemoryStreamTest, SeekOrigins) {
    MemoryStream stream;
    stream.Open("", "wb");
    stream.Print("0123456789");
    // The rows share one stream of 10 bytes, and each starts where the last one ended: 3, then 3 +
    // 2 = 5, then 10 - 4 = 6. A refused seek leaves the position alone, and 10 + 5 = 15 past the
    // end is allowed.
    const struct {
        const char* name;
        int32_t offset;
        int origin;
        int result;
        int32_t position;
    } cases[] = {
        {"from the start", 3, kSeekStart, 0, 3},
        {"from the current position", 2, kSeekCurrent, 0, 5},
        {"back from the end", -4, kSeekEnd, 0, 6},
        {"before the start", -20, kSeekCurrent, -1, 6},
        {"past the end", 5, kSeekEnd, 0, 15},
        {"unknown origin", 0, 7, -1, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.result) << c.name;
        EXPECT_EQ(stream.Tell(), c.position) << c.name;
    }
    // The position is still 15, so bytes 10 to 14 become zeros and the "!" lands at 15.
    EXPECT_EQ(stream.Write("!", 1, 1), 1) << "a write past the end fills the gap";
    EXPECT_EQ(Contents(stream), std::string("0123456789") + std::string(5, '\0') + "!");
    stream.Seek(1, kSeekStart);
    stream.Write("ab", 1, 2);
    EXPECT_EQ(Contents(stream).substr(0, 4), "0ab3") << "writing inside overwrites";
}

TEST(MemoryStreamTest, GetsStopsAfterALineFeedOrTheBuffer) {
    MemoryStream stream;
    stream.Open("", "wb");
    stream.Print("one\ntwo");
    stream.Seek(0, kSeekStart);
    char line[8];
    ASSERT_NE(stream.Gets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "one\n");
    // Room for two characters and the terminating zero, so "two" is split and the next call
    // returns the remaining "o".
    char small[3];
    ASSERT_NE(stream.Gets(small, sizeof small), nullptr);
    EXPECT_STREQ(small, "tw");
    ASSERT_NE(stream.Gets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "o");
    EXPECT_EQ(stream.Gets(line, sizeof line), nullptr);
    EXPECT_EQ(stream.Gets(nullptr, 4), nullptr);
}

TEST(MemoryStreamTest, HugeRequestsAreRefusedWithoutOverflow) {
    MemoryStream stream;
    stream.Open("", "wb");
    char byte = 'x';
    // SIZE_MAX * 2 wraps round in size_t, and SIZE_MAX * SIZE_MAX wraps to 1, which would pass for
    // a one-byte request. The sizes must be checked before their product is used.
    EXPECT_EQ(stream.Write(&byte, SIZE_MAX, 2), 0) << "an item larger than a stream holds";
    EXPECT_EQ(stream.Read(&byte, SIZE_MAX, SIZE_MAX), 0);
    EXPECT_EQ(stream.Write(nullptr, 1, 1), 0);
    EXPECT_TRUE(stream.Bytes().empty());
}

}  // namespace
