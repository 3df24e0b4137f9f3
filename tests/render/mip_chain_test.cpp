/*
 * Checks FillMipChain, which fills an array of level images from one source picture and returns 0,
 * or -1 when the levels differ in format. The cases cover error diffusion into 16-bit levels,
 * plain copies and averages at 32 bits, and resampling for other sizes and palette sources.
 * Colours are chosen so that steps and remainders can be followed by hand.
 */
#include <gtest/gtest.h>

#include "image_test_util.h"
#include "render/image.h"

namespace {

uint32_t Red565(uint32_t v) { return v >> 11; }

TEST(FillMipChain, FlatGreyBetweenTwoStepsBecomesAMixOfBoth) {
    // 132 lies between the 5-bit steps 128 (16) and 136 (17).
    constexpr uint32_t kSide = 16;
    // 0x84 is 132, or 16.5 steps of 8. Plain truncation would store 16 in all 256 pixels and leave
    // high at 0.
    Image src, level;
    MakeImage(src, FormatA8R8G8B8, kSide, kSide, std::vector<uint32_t>(kSide * kSide, 0xFF848484));
    MakeImage(level, FormatR5G6B5, kSide, kSide);
    ASSERT_EQ(FillMipChain(src, &level, 1), 0);
    uint32_t low = 0, high = 0;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const uint32_t red = Red565(RawPixel(level, x, y));
            ASSERT_TRUE(red == 16 || red == 17) << red;
            (red == 16 ? low : high) += 1;
        }
    }
    // Both steps need more than 64 of the 256 pixels; the loose bound leaves the exact pattern
    // open.
    EXPECT_GT(low, kSide * kSide / 4);
    EXPECT_GT(high, kSide * kSide / 4);
}

TEST(FillMipChain, ErrorDiffusionCarriesSevenSixteenthsToTheRight) {
    // Red and blue 6 lose all three bits (error 6): the next pixel gets 6 + 42 / 16 = 8, one step.
    // Green 6 loses 2 (error 2): 6 + 14 / 16 stays 6.
    Image src, level;
    MakeImage(src, FormatA8R8G8B8, 3, 1, std::vector<uint32_t>(3, 0xFF060606));
    MakeImage(level, FormatR5G6B5, 3, 1);
    ASSERT_EQ(FillMipChain(src, &level, 1), 0);
    EXPECT_EQ(RawPixel(level, 0, 0), 0x0020u);
    EXPECT_EQ(RawPixel(level, 1, 0), 0x0821u);
    // Red and blue of pixel 1 came to exactly 8 and leave no error, so pixel 2 starts from 6 again
    // and stores what pixel 0 did.
    EXPECT_EQ(RawPixel(level, 2, 0), 0x0020u);
}

TEST(FillMipChain, ErrorDiffusionReachesTheNextRow) {
    // Red 4 into 5 bits: every pixel of row 0 keeps 4 and sends 1/16, 5/16, 3/16 of it down.
    Image src, level;
    // In the sums below, a pixel's error goes 1/16 down to the left, 5/16 straight down and 3/16
    // down to the right.
    MakeImage(src, FormatX8R8G8B8, 2, 2, std::vector<uint32_t>(4, 0xFF040000));
    MakeImage(level, FormatX1R5G5B5, 2, 2);
    ASSERT_EQ(FillMipChain(src, &level, 1), 0);
    // Row 0: 4, then 4 + 28/16 = 5: both store 0. Row 1: pixel 0 gets 5*4 + 1*5 = 25 -> 4 + 1 = 5,
    // pixel 1 gets 3*4 + 5*5 + 7*5 = 72 -> 4 + 4 = 8: one step.
    EXPECT_EQ(RawPixel(level, 0, 0), 0u);
    EXPECT_EQ(RawPixel(level, 1, 0), 0u);
    EXPECT_EQ(RawPixel(level, 0, 1), 0u);
    // The sixteenths are summed before dividing: 72 / 16 = 4. Divided one by one, 12, 25 and 35
    // would give 0 + 1 + 2 = 3, and 4 + 3 = 7 would miss the step.
    EXPECT_EQ(RawPixel(level, 1, 1), 1u << 10);
}

TEST(FillMipChain, AlphaIsDiffusedFromThirtyTwoBitsAndZeroFromTwentyFour) {
    Image argb, rgb, withAlpha, fromRgb;
    MakeImage(argb, FormatA8R8G8B8, 2, 1, {0x80FFFFFF, 0x80FFFFFF});
    MakeImage(rgb, FormatRGB24, 2, 1, {0xFFFFFFFF, 0xFFFFFFFF});
    MakeImage(withAlpha, FormatA4R4G4B4, 2, 1);
    MakeImage(fromRgb, FormatA4R4G4B4, 2, 1);
    ASSERT_EQ(FillMipChain(argb, &withAlpha, 1), 0);
    ASSERT_EQ(FillMipChain(rgb, &fromRgb, 1), 0);
    EXPECT_EQ(RawPixel(withAlpha, 0, 0), 0x8FFFu);
    // Zero alpha belongs to this diffused path; Resample from RGB24 into A8R8G8B8 gives 0xFF.
    EXPECT_EQ(RawPixel(fromRgb, 0, 0), 0x0FFFu);
    // White loses 15 in 4 bits and passes on 15 x 7 / 16 = 6. The resulting 261 has to be held at
    // 255, or 261 >> 4 = 16 would spill into the next field.
    EXPECT_EQ(RawPixel(fromRgb, 1, 0), 0x0FFFu);
}

TEST(FillMipChain, SixteenBitHalvesCarryTheRemainderAlongTheLevel) {
    // Level 0 holds exact 5-bit steps, so no diffusion error: red 1,2 / 2,2 then 0,0 / 0,1.
    Image src;
    MakeImage(src, FormatA8R8G8B8, 4, 2,
              {0xFF080000, 0xFF100000, 0xFF000000, 0xFF000000,  //
               0xFF100000, 0xFF100000, 0xFF000000, 0xFF080000});
    Image levels[2];
    MakeImage(levels[0], FormatR5G6B5, 4, 2);
    MakeImage(levels[1], FormatR5G6B5, 2, 1);
    ASSERT_EQ(FillMipChain(src, levels, 2), 0);
    // 7 / 4 = 1 leaves 3, which lifts the second block's 1 to 4 / 4 = 1.
    EXPECT_EQ(Red565(RawPixel(levels[1], 0, 0)), 1u);
    // The sums use the 5-bit values of level 0: 1 + 2 + 2 + 2 = 7, then 1. Without the carry, 1 /
    // 4 would store 0 here.
    EXPECT_EQ(Red565(RawPixel(levels[1], 1, 0)), 1u);
}

TEST(FillMipChain, ThirtyTwoBitLevelsCopyThenAverage) {
    Image src;
    MakeImage(src, FormatA8R8G8B8, 2, 2, {0x10203040, 0x11213141, 0x12223242, 0x14243446});
    Image levels[2];
    MakeImage(levels[0], FormatA8R8G8B8, 2, 2);
    MakeImage(levels[1], FormatA8R8G8B8, 1, 1);
    ASSERT_EQ(FillMipChain(src, levels, 2), 0);
    EXPECT_EQ(ArgbPixels(levels[0]), ArgbPixels(src));
    EXPECT_EQ(RawPixel(levels[1], 0, 0), 0x11213142u);

    Image opaque[2];
    MakeImage(opaque[0], FormatX8R8G8B8, 2, 2);
    MakeImage(opaque[1], FormatX8R8G8B8, 1, 1);
    ASSERT_EQ(FillMipChain(src, opaque, 2), 0);
    EXPECT_EQ(RawPixel(opaque[0], 0, 0), 0x00203040u);
    EXPECT_EQ(RawPixel(opaque[1], 0, 0), 0x00213142u);
}

TEST(FillMipChain, LevelsOfOtherSizesAreResampled) {
    Image src;
    MakeImage(src, FormatA8R8G8B8, 3, 3, std::vector<uint32_t>(9, 0xFF408000));
    Image levels[2];
    MakeImage(levels[0], FormatR5G6B5, 2, 2);  // not the source's size
    MakeImage(levels[1], FormatR5G6B5, 1, 2);  // not half of level 0
    ASSERT_EQ(FillMipChain(src, levels, 2), 0);
    // 0x40 is a multiple of 8 and 0x80 of 4, so packing into 5 and 6 bits loses nothing.
    const uint32_t expected = PackPixel(FormatR5G6B5, 0xFF408000);
    for (uint32_t v : {RawPixel(levels[0], 0, 0), RawPixel(levels[0], 1, 1), RawPixel(levels[1], 0, 1)}) {
        EXPECT_EQ(v, expected);
    }
}

TEST(FillMipChain, PaletteSourcesResampleEveryLevelFromTheSource) {
    Image src;
    ASSERT_EQ(src.Create({2, 2, 0, FormatP8}, nullptr, nullptr), 0);
    src.palette->entries[1] = 0x00102030;
    memset(src.pixels, 1, 4);
    Image levels[2];
    MakeImage(levels[0], FormatA8R8G8B8, 2, 2);
    MakeImage(levels[1], FormatA8R8G8B8, 1, 1);
    ASSERT_EQ(FillMipChain(src, levels, 2), 0);
    EXPECT_EQ(RawPixel(levels[0], 1, 1), 0xFF102030u);
    EXPECT_EQ(RawPixel(levels[1], 0, 0), 0xFF102030u);
}

TEST(FillMipChain, FailsWhenLevelsDifferInFormat) {
    Image src;
    MakeImage(src, FormatA8R8G8B8, 2, 2);
    Image levels[2];
    MakeImage(levels[0], FormatR5G6B5, 2, 2);
    // Both levels are 16 bits wide and the second is half the first, so the field layout alone
    // causes the failure.
    MakeImage(levels[1], FormatX1R5G5B5, 1, 1);
    EXPECT_EQ(FillMipChain(src, levels, 2), -1);
    // With a count of 0 there is no level to fill, so the same mismatched array succeeds.
    EXPECT_EQ(FillMipChain(src, levels, 0), 0);
}

}  // namespace
