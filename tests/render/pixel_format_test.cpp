/*
 * Checks the pixel format descriptions and the conversions built on them, from single values up to
 * whole rows. The first tests pin down masks, shifts, losses and the exact rounding of UnpackPixel
 * and PackPixel against values worked out by hand. The last one then takes ConvertRowGeneral as
 * the reference and demands the same bytes from each specialised row converter. A change of
 * rounding therefore shows up in the tables first, and a converter that strays from the general
 * path shows up in the row comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/image_convert_rows.h"
#include "render/pixel_format.h"

namespace {

struct NamedFormat {
    const char* name;
    const PixelFormat* format;
};

// The pair test runs over this table squared, so adding a format here also changes the number of
// converters it expects.
const NamedFormat kRowFormats[] = {
    {"X1R5G5B5", &FormatX1R5G5B5}, {"R5G6B5", &FormatR5G6B5},     {"A4R4G4B4", &FormatA4R4G4B4},
    {"A1R5G5B5", &FormatA1R5G5B5}, {"RGB24", &FormatRGB24},       {"BGR24", &FormatBGR24},
    {"A8R8G8B8", &FormatA8R8G8B8}, {"X8R8G8B8", &FormatX8R8G8B8},
};

TEST(PixelFormat, LossesAndShiftsAgreeWithTheMasks) {
    for (const NamedFormat& f : kRowFormats) {
        const PixelFormat& p = *f.format;
        const uint32_t masks[4] = {p.redMask, p.greenMask, p.blueMask, p.alphaMask};
        const uint32_t shifts[4] = {p.redShift, p.greenShift, p.blueShift, p.alphaShift};
        const uint32_t losses[4] = {p.redLoss, p.greenLoss, p.blueLoss, p.alphaLoss};
        for (int c = 0; c < 4; ++c) {
            const uint32_t bitCount = __builtin_popcount(masks[c]);
            // The loss is how many of 8 bits a channel gives up: red in R5G6B5 has 5 mask bits and
            // loses 3, while an absent channel has mask 0 and loses all 8.
            EXPECT_EQ(losses[c], 8 - bitCount) << f.name << " channel " << c;
            // An absent channel has no lowest set bit, and __builtin_ctz is undefined for zero, so
            // its shift is not checked.
            if (masks[c]) {
                EXPECT_EQ(shifts[c], static_cast<uint32_t>(__builtin_ctz(masks[c]))) << f.name;
            }
        }
    }
    EXPECT_FALSE(FormatX8R8G8B8 == FormatA8R8G8B8);
    EXPECT_FALSE(FormatRGB24 == FormatBGR24);
    EXPECT_TRUE(FormatR5G6B5 == PixelFormat(FormatR5G6B5));
}

// Used in both directions: the unpack test feeds value and expects argb, the pack test feeds argb
// and expects value.
struct UnpackCase {
    const PixelFormat* format;
    uint32_t value;
    uint32_t argb;
};

// The low bits are filled with zeros, not with copies of the high bits, so a full 5-bit channel
// becomes 0xF8 and not 0xFF. A format without alpha unpacks as opaque.
TEST(PixelFormat, UnpackWidensByAPlainShift) {
    const UnpackCase cases[] = {
        {&FormatR5G6B5, 0xFFFF, 0xFFF8FCF8},
        {&FormatR5G6B5, 0xF800, 0xFFF80000},
        {&FormatX1R5G5B5, 0xFFFF, 0xFFF8F8F8},  // the unused top bit is ignored
        {&FormatA1R5G5B5, 0x801F, 0x800000F8},
        {&FormatA1R5G5B5, 0x7C00, 0x00F80000},
        {&FormatA4R4G4B4, 0xF123, 0xF0102030},
        {&FormatRGB24, 0x123456, 0xFF123456},
        {&FormatBGR24, 0x123456, 0xFF563412},
        {&FormatA8R8G8B8, 0x80123456, 0x80123456},
        {&FormatX8R8G8B8, 0x00123456, 0xFF123456},
        {&FormatX8R8G8B8, 0x77123456, 0xFF123456},
    };
    for (const UnpackCase& c : cases) EXPECT_EQ(UnpackPixel(*c.format, c.value), c.argb) << std::hex << c.value;
}

// The low bits are cut off without rounding: 0x07 >> 3 and 0x03 >> 2 are both 0. One-bit alpha
// therefore switches at 0x80, since 0x7F >> 7 is 0 and 0x80 >> 7 is 1.
TEST(PixelFormat, PackTruncatesAndDropsMissingAlpha) {
    const UnpackCase cases[] = {
        {&FormatR5G6B5, 0xFFFF, 0xFFFFFFFF},
        {&FormatR5G6B5, 0x0000, 0xFF070307},  // just under one step truncates to zero
        {&FormatX1R5G5B5, 0x7FFF, 0xFFFFFFFF},
        {&FormatA1R5G5B5, 0x0000, 0x7F000000},
        {&FormatA1R5G5B5, 0x8000, 0x80000000},
        {&FormatA4R4G4B4, 0xF123, 0xF0102030},
        {&FormatRGB24, 0x123456, 0xFF123456},
        {&FormatBGR24, 0x563412, 0xFF123456},
        {&FormatX8R8G8B8, 0x00123456, 0xFF123456},
    };
    for (const UnpackCase& c : cases) EXPECT_EQ(PackPixel(*c.format, c.argb), c.value) << std::hex << c.argb;
}

TEST(PixelFormat, TwentyFourBitPixelsPutTheMostSignificantByteFirst) {
    uint8_t row[6] = {};
    // The third argument counts pixels, not bytes, so pixel 1 starts at byte 3.
    WritePixelValue(24, row, 1, 0xAABBCC);
    EXPECT_EQ(row[3], 0xAA);
    EXPECT_EQ(row[4], 0xBB);
    EXPECT_EQ(row[5], 0xCC);
    EXPECT_EQ(ReadPixelValue(24, row, 1), 0xAABBCCu);
    uint32_t argb;
    UnpackRow(FormatRGB24, row + 3, &argb, 1);
    EXPECT_EQ(argb, 0xFFAABBCCu);  // RGB24 holds red first in memory
}

// Every specialised converter must give the bytes of the general road, for every pair,
// for widths that do and do not fill the four-pixel steps.
TEST(PixelFormat, FastRowConvertersEqualTheGeneralPath) {
    // The fixed seed gives the same bytes on each run, so a failing pair can be reproduced.
    std::mt19937 random(1234);
    int specialised = 0;
    for (const NamedFormat& from : kRowFormats) {
        for (const NamedFormat& to : kRowFormats) {
            const ConvertRowFunction fast = FindFastRowConverter(*from.format, *to.format);
            if (from.format == to.format) {
                EXPECT_EQ(fast, nullptr);
                continue;
            }
            ASSERT_NE(fast, nullptr) << from.name << " -> " << to.name;
            ++specialised;
            for (uint32_t width : {0u, 1u, 3u, 4u, 5u, 8u, 13u, 64u, 257u}) {
                // Four bytes is the widest pixel in the table; the 16 spare bytes leave room to
                // notice a converter that runs past its width.
                std::vector<uint8_t> src(width * 4 + 16);
                for (uint8_t& b : src) b = static_cast<uint8_t>(random());
                // Both outputs start with the same filler and are compared whole, so a stray write
                // after the last pixel fails the test just as a wrong pixel does.
                std::vector<uint8_t> general(width * 4 + 16, 0xAB), quick(width * 4 + 16, 0xAB);
                std::vector<uint32_t> scratch(width + 1);
                ConvertRowGeneral(*from.format, src.data(), *to.format, general.data(), width, scratch.data());
                fast(src.data(), quick.data(), width);
                EXPECT_EQ(general, quick) << from.name << " -> " << to.name << " width " << width;
            }
        }
    }
    // Eight formats make 64 ordered pairs, less the 8 of a format with itself. The palette format
    // has no specialised converter to A8R8G8B8.
    EXPECT_EQ(specialised, 56);
    EXPECT_EQ(FindFastRowConverter(FormatP8, FormatA8R8G8B8), nullptr);
}

}  // namespace
