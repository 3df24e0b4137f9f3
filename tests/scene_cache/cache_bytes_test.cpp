// The scene cache's field layer: little-endian fields without padding, a reader that never
// steps past its block, the quantisation of positions, texture coordinates and normals, and
// reading a whole stream.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "files/memory_stream.h"
#include "scene/cache_bytes.h"
#include "scene/cache_quantize.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CacheWriterTest, FieldsAreLittleEndianWithoutPadding) {
    struct Case {
        const char* name;
        void (*write)(CacheWriter&);
        Bytes expected;
    };
    // The mixed run puts a 16-bit field at offset 1 and a 32-bit one at offset 3, where a padded
    // struct would leave gaps. The two bounds constants are pinned by their bits: the maximum
    // starts at the smallest positive normal float, the minimum at the largest float.
    const Case cases[] = {
        {"u8", [](CacheWriter& w) { w.U8(0xAB); }, {0xAB}},
        {"u16", [](CacheWriter& w) { w.U16(0x1234); }, {0x34, 0x12}},
        {"u32", [](CacheWriter& w) { w.U32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"negative int", [](CacheWriter& w) { w.I32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"version 6", [](CacheWriter& w) { w.I32(6); }, {6, 0, 0, 0}},
        {"float one", [](CacheWriter& w) { w.F32(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"float minus two", [](CacheWriter& w) { w.F32(-2.0f); }, {0x00, 0x00, 0x00, 0xC0}},
        {"smallest normal float", [](CacheWriter& w) { w.F32(kBoundsMaxStart); }, {0x00, 0x00, 0x80, 0x00}},
        {"largest float", [](CacheWriter& w) { w.F32(kBoundsMinStart); }, {0xFF, 0xFF, 0x7F, 0x7F}},
        {"mixed run", [](CacheWriter& w) { w.U8(1); w.U16(2); w.U32(3); w.Bytes("ab", 2); },
         {1, 2, 0, 3, 0, 0, 0, 'a', 'b'}},
        {"no bytes", [](CacheWriter& w) { w.Bytes(nullptr, 0); }, {}},
    };
    for (const Case& c : cases) {
        CacheWriter w;
        c.write(w);
        EXPECT_EQ(w.Block(), c.expected) << c.name;
    }
}

TEST(CacheWriterTest, WritesTheBlockToTheStream) {
    CacheWriter w;
    w.U32(0xDEADBEEF);
    MemoryStream stream;
    ASSERT_EQ(stream.Open("x", "wb"), 0);
    EXPECT_EQ(w.WriteTo(&stream), 0);
    EXPECT_EQ(stream.Bytes(), (Bytes{0xEF, 0xBE, 0xAD, 0xDE}));
    // A missing stream is reported as a failure even though the block has bytes to write.
    EXPECT_EQ(w.WriteTo(nullptr), -1);
}

TEST(CacheReaderTest, ReadsFieldsAndStopsAtTheEnd) {
    // The first three fields take 2 + 4 + 4 bytes and leave the last 0xFF over for the checks at
    // the end.
    const Bytes block = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0xFF};
    CacheReader in(block.data(), block.size());
    uint16_t a = 0;
    uint32_t b = 0;
    float c = 0;
    uint8_t d = 0;
    ASSERT_TRUE(in.U16(&a));
    ASSERT_TRUE(in.U32(&b));
    ASSERT_TRUE(in.F32(&c));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0x12345678u);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(in.Remaining(), 1u);
    uint32_t untouched = 77;
    // A failed read must change neither the output nor the position: the U8 below still finds the
    // byte that this call and Take(2) could not use.
    EXPECT_FALSE(in.U32(&untouched)) << "one byte left is no int";
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(in.Take(2), nullptr);
    ASSERT_TRUE(in.U8(&d));
    EXPECT_EQ(d, 0xFF);
    EXPECT_FALSE(in.U8(&d));
    // Taking nothing at the very end gives the end pointer, not null, so null keeps the one
    // meaning of too few bytes.
    EXPECT_EQ(in.Take(0), block.data() + block.size()) << "nothing is always there";
}

TEST(CacheReaderTest, CanHoldComparesCountsWithTheBytesLeft) {
    const Bytes block(100);
    CacheReader in(block.data(), block.size());
    struct Case {
        uint64_t count, each;
        bool fits;
    };
    // 5 x 20 fills the 100 bytes exactly and 6 x 17 = 102 is just over. UINT64_MAX x 2 does not
    // fit in 64 bits, so the product cannot simply be compared, and a check by division has to
    // treat a size of 0 apart.
    const Case cases[] = {
        {0, 17, true},        {5, 20, true},       {6, 17, false},
        {100, 1, true},       {101, 1, false},     {0xFFFFFFFFull, 17, false},
        {0xFFFFFFFFull, 0, true},  // records of no size take nothing
        {UINT64_MAX, 2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(in.CanHold(c.count, c.each), c.fits) << c.count << " x " << c.each;
}

TEST(CacheQuantizeTest, PositionsAndTextureCoordinatesTo16Bits) {
    struct Case {
        const char* name;
        float value, min, max;
        uint16_t expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The scaled value is cut, not rounded: 1 in -3..5 is 4/8 x 65535 = 32767.5, which gives
    // 32767. Not a number and values out of range need a result of their own, since converting
    // them straight to an integer is undefined. In the last two cases the range 2e38 still fits a
    // float, but 65535 times it does not.
    const Case cases[] = {
        {"the minimum", -3.0f, -3.0f, 5.0f, 0},
        {"the maximum", 5.0f, -3.0f, 5.0f, 65535},
        {"the middle truncates", 1.0f, -3.0f, 5.0f, 32767},
        {"a quarter", 0.25f, 0.0f, 1.0f, 16383},
        {"empty range gives 0", 5.0f, 5.0f, 5.0f, 0},
        {"flat axis at 0 against the start maximum", 0.0f, 0.0f, kBoundsMaxStart, 0},
        {"below the range saturates", -1.0f, 0.0f, 1.0f, 0},
        {"above the range saturates", 2.0f, 0.0f, 1.0f, 65535},
        {"not a number gives 0", nan, 0.0f, 1.0f, 0},
        {"infinity saturates", inf, 0.0f, 1.0f, 65535},
        {"a range too wide for single precision", 1e38f, -1e38f, 1e38f, 65535},
        {"the middle of that range", 0.0f, -1e38f, 1e38f, 32767},
    };
    for (const Case& c : cases) EXPECT_EQ(Quantize16(c.value, c.min, c.max), c.expected) << c.name;
}

TEST(CacheQuantizeTest, NormalComponentsTo8Bits) {
    struct Case {
        float value;
        uint8_t expected;
    };
    // -1..1 is spread over 0..255 and cut: 0.5 gives 0.75 x 255 = 191.25, so 191. Zero falls on
    // 127.5 and has no byte of its own.
    const Case cases[] = {{-1.0f, 0},  {1.0f, 255}, {0.0f, 127}, {0.5f, 191}, {-0.5f, 63},
                          {1.5f, 255}, {-2.0f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(QuantizeNormal8(c.value), c.expected) << c.value;
}

TEST(CacheQuantizeTest, DecodingInvertsWithinOneStep) {
    const float min = -12.5f;
    const float max = 40.25f;
    const float step = (max - min) / 65535.0f;
    for (float p = min; p <= max; p += 0.37f) {
        // Cutting can put the decoded value almost a whole step below p, so half a step would be
        // too strict; the extra hundredth leaves room for float rounding.
        EXPECT_NEAR(DecodePosition16(Quantize16(p, min, max), min, max), p, step * 1.01f);
        EXPECT_NEAR(DecodeUv16(Quantize16(p, min, max), min, max), p, step * 1.01f);
    }
    EXPECT_EQ(DecodePosition16(0, 5.0f, 5.0f), 5.0f) << "an empty range decodes to its value";
    EXPECT_EQ(DecodePosition16(0, 0.0f, kBoundsMaxStart), 0.0f);
    EXPECT_EQ(DecodePosition16(65535, -1e38f, 1e38f), 1e38f) << "no overflow on a huge range";
    EXPECT_TRUE(std::isfinite(DecodeUv16(0, -1e38f, 1e38f)));
    for (int c = 0; c < 256; ++c) {
        const float n = DecodeNormal8(static_cast<uint8_t>(c));
        // Zero lies between bytes 127 and 128, so no byte may decode to it.
        EXPECT_NE(n, 0.0f);
        // Encoding cuts, so a decoded value that lands a hair below its byte comes back as the
        // byte before; exact equality would be too much to ask.
        EXPECT_LE(std::abs(QuantizeNormal8(n) - c), 1) << "byte " << c << " comes back within one step";
    }
}

}  // namespace
