/*
 * Exercises the Image operations: creating and releasing storage, Convert between formats at one
 * size, Resample to another size, and CopyRect with clipping. The destination is the object called
 * and the source its argument; 0 means success and -1 refusal. Results are read back with RawPixel
 * for the stored bits or ArgbPixels for the colour they stand for. Random inputs use fixed seeds,
 * so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <random>

#include "image_test_util.h"
#include "render/image.h"

namespace {

TEST(Image, CreateAllocatesOrBorrowsAndReleaseFreesOnlyWhatItOwns) {
    Image image;
    EXPECT_STREQ(image.label, "");
    EXPECT_FALSE(image.hasStorage);
    const ImageDesc desc = {3, 2, 0, FormatRGB24};
    ASSERT_EQ(image.Create(desc, nullptr, nullptr), 0);
    EXPECT_TRUE(image.ownsPixels);
    EXPECT_TRUE(image.hasStorage);
    // A pitch of 0 asks Create to work it out: 3 pixels x 3 bytes = 9, with no rounding up to a
    // multiple of 4.
    EXPECT_EQ(image.descriptor.pitch, 9u);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.PixelAddress(2, 1), image.pixels + 6 + 9);

    uint8_t borrowed[2 * 16] = {};
    const ImageDesc lockedLevel = {4, 2, 16, FormatR5G6B5};
    // The image still holds the pixels of the first Create; a second call without Release has to
    // switch from owned to borrowed memory.
    ASSERT_EQ(image.Create(lockedLevel, borrowed, nullptr), 0);
    EXPECT_FALSE(image.ownsPixels);
    EXPECT_EQ(image.descriptor.pitch, 16u);
    EXPECT_EQ(image.PixelAddress(1, 1), borrowed + 18);
    ImageDesc out;
    image.GetDesc(&out);
    EXPECT_EQ(out.pitch, 16u);
    EXPECT_TRUE(out.format == FormatR5G6B5);
    // borrowed lives on the stack, so Release must drop the pointer without freeing it.
    image.Release();
    EXPECT_STREQ(image.label, "INVALID");
    EXPECT_EQ(image.pixels, nullptr);
    image.Release();  // a second release does nothing more
}

TEST(Image, PaletteFormatsGetAPaletteOfTheirOwnOrTheGivenOne) {
    Image own, shared;
    const ImageDesc desc = {2, 2, 0, FormatP8};
    ASSERT_EQ(own.Create(desc, nullptr, nullptr), 0);
    ASSERT_NE(own.palette, nullptr);
    EXPECT_TRUE(own.ownsPalette);
    EXPECT_TRUE(own.palette->format == FormatX8R8G8B8);
    // shared only borrows this palette. Locals are destroyed in reverse order, so own, declared
    // first, outlives its borrower.
    ASSERT_EQ(shared.Create(desc, nullptr, own.palette), 0);
    EXPECT_EQ(shared.palette, own.palette);
    EXPECT_FALSE(shared.ownsPalette);
}

TEST(ImageConvert, SameFormatCopiesRowsAcrossDifferentPitches) {
    Image src;
    MakeImage(src, FormatRGB24, 3, 2, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112});
    uint8_t memory[2 * 12];
    memset(memory, 0xEE, sizeof memory);
    Image dst;
    // The source packs its rows at 9 bytes and this memory at 12, so copying both rows as one
    // block would misplace the second.
    ASSERT_EQ(dst.Create({3, 2, 12, FormatRGB24}, memory, nullptr), 0);
    ASSERT_EQ(dst.Convert(src), 0);
    EXPECT_EQ(ArgbPixels(dst), ArgbPixels(src));
    EXPECT_EQ(memory[9], 0xEE);  // the pitch padding is left alone
}

TEST(ImageConvert, FailsOnSizeMismatchAndIntoAPalette) {
    Image src, wider, indexed;
    MakeImage(src, FormatA8R8G8B8, 2, 2);
    MakeImage(wider, FormatA8R8G8B8, 3, 2);
    ASSERT_EQ(indexed.Create({2, 2, 0, FormatP8}, nullptr, nullptr), 0);
    EXPECT_EQ(wider.Convert(src), -1);
    EXPECT_EQ(indexed.Convert(src), -1);
}

TEST(ImageConvert, ExpandsAndCopiesPalettes) {
    Image src;
    ASSERT_EQ(src.Create({3, 1, 0, FormatP8}, nullptr, nullptr), 0);
    // A grey ramp from black at entry 0 to 0xFFFFFF at entry 255. The top byte stays 0, yet the
    // colours read back below are opaque, since the palette format has no alpha.
    for (uint32_t i = 0; i < kPaletteEntries; ++i) src.palette->entries[i] = i * 0x010101;
    src.palette->entries[7] = 0x00FF8040;
    src.pixels[0] = 7;
    src.pixels[1] = 0;
    src.pixels[2] = 255;

    Image rgb;
    MakeImage(rgb, FormatR5G6B5, 3, 1);
    ASSERT_EQ(rgb.Convert(src), 0);
    EXPECT_EQ(RawPixel(rgb, 0, 0), PackPixel(FormatR5G6B5, 0xFFFF8040));
    EXPECT_EQ(RawPixel(rgb, 2, 0), 0xFFFFu);

    Image argb;
    MakeImage(argb, FormatA8R8G8B8, 3, 1);
    ASSERT_EQ(argb.Convert(src), 0);
    EXPECT_EQ(ArgbPixels(argb), (std::vector<uint32_t>{0xFFFF8040, 0xFF000000, 0xFFFFFFFF}));

    Image copy;
    ASSERT_EQ(copy.Create({3, 1, 0, FormatP8}, nullptr, nullptr), 0);
    // ArgbPixels reads copy through its own palette, so the colours match only if the entries came
    // along with the index bytes.
    ASSERT_EQ(copy.Convert(src), 0);
    EXPECT_EQ(ArgbPixels(copy), ArgbPixels(argb));
}

TEST(ImageConvert, EveryPairAgreesWithPixelByPixelUnpackAndPack) {
    const PixelFormat* formats[] = {&FormatX1R5G5B5, &FormatR5G6B5, &FormatA4R4G4B4, &FormatA1R5G5B5,
                                    &FormatRGB24,    &FormatBGR24,  &FormatA8R8G8B8, &FormatX8R8G8B8};
    std::mt19937 random(99);
    std::vector<uint32_t> argb(7 * 3);
    for (uint32_t& c : argb) c = random();
    for (const PixelFormat* from : formats) {
        Image src;
        MakeImage(src, *from, 7, 3, argb);
        for (const PixelFormat* to : formats) {
            Image dst;
            MakeImage(dst, *to, 7, 3);
            ASSERT_EQ(dst.Convert(src), 0);
            for (uint32_t y = 0; y < 3; ++y) {
                for (uint32_t x = 0; x < 7; ++x) {
                    // The expected value starts from what src stores, not from argb, as packing
                    // may already have dropped low bits. Equal formats are covered too, so a plain
                    // row copy must give the same answer.
                    EXPECT_EQ(RawPixel(dst, x, y), PackPixel(*to, UnpackPixel(*from, RawPixel(src, x, y))));
                }
            }
        }
    }
}

TEST(ImageResample, FourPixelsToOneIsTheTruncatedMean) {
    Image src, dst;
    // Red is 135 / 4 = 33.75 and green 199 / 4 = 49.75; rounding to nearest would give 0x22 and
    // 0x32 instead of 0x21 and 0x31.
    MakeImage(src, FormatA8R8G8B8, 4, 1, {0x10203040, 0x11213141, 0x12223242, 0x14243446});
    MakeImage(dst, FormatA8R8G8B8, 1, 1);
    ASSERT_EQ(dst.Resample(src), 0);
    // Alpha (0x10 + 0x11 + 0x12 + 0x14) / 4 = 17.75 truncates to 0x11; blue 265 / 4 to 0x42.
    EXPECT_EQ(RawPixel(dst, 0, 0), 0x11213142u);
}

TEST(ImageResample, EnlargingRepeatsPixels) {
    Image one, big;
    MakeImage(one, FormatRGB24, 1, 1, {0xFF123456});
    MakeImage(big, FormatA8R8G8B8, 4, 4);
    ASSERT_EQ(big.Resample(one), 0);
    EXPECT_EQ(ArgbPixels(big), std::vector<uint32_t>(16, 0xFF123456));

    Image two, six;
    MakeImage(two, FormatA8R8G8B8, 2, 1, {0xFF000000, 0xFFFFFFFF});
    // Three target pixels fall on each source pixel, so black meets white with no blended pixel
    // between them.
    MakeImage(six, FormatA8R8G8B8, 6, 1);
    ASSERT_EQ(six.Resample(two), 0);
    EXPECT_EQ(ArgbPixels(six), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF,
                                                      0xFFFFFFFF}));
}

TEST(ImageResample, ReducingWeighsPartialPixelsByArea) {
    // Three pixels into two: [0, 1.5) and [1.5, 3).
    Image src, dst;
    // Blue alone varies. Alpha must come out as (0xFF + 0xFF x 0.5) / 1.5 = 0xFF, which fails if
    // the weights are not divided by their sum.
    MakeImage(src, FormatA8R8G8B8, 3, 1, {0xFF000000, 0xFF000060, 0xFF0000C0});
    MakeImage(dst, FormatA8R8G8B8, 2, 1);
    ASSERT_EQ(dst.Resample(src), 0);
    EXPECT_EQ(RawPixel(dst, 0, 0), 0xFF000020u);  // (0 + 0x60 x 0.5) / 1.5
    EXPECT_EQ(RawPixel(dst, 1, 0), 0xFF0000A0u);  // (0x60 x 0.5 + 0xC0) / 1.5
}

TEST(ImageResample, TheSameSizeIsConvert) {
    std::mt19937 random(5);
    std::vector<uint32_t> argb(5 * 4);
    for (uint32_t& c : argb) c = random();
    Image src, resampled, converted;
    MakeImage(src, FormatA8R8G8B8, 5, 4, argb);
    MakeImage(resampled, FormatA4R4G4B4, 5, 4);
    MakeImage(converted, FormatA4R4G4B4, 5, 4);
    ASSERT_EQ(resampled.Resample(src), 0);
    ASSERT_EQ(converted.Convert(src), 0);
    EXPECT_EQ(ArgbPixels(resampled), ArgbPixels(converted));
}

TEST(ImageResample, HalvingIntoSixteenBitsAddsQuarteredChannels) {
    // Quartering first: 0x07 / 4 = 1 four times gives 4, where the mean of 7 would give 7.
    Image src, half565, half555;
    MakeImage(src, FormatA8R8G8B8, 2, 2, {0xFF07FF07, 0xFF07FF07, 0xFF07FF07, 0xFF07FF07});
    MakeImage(half565, FormatR5G6B5, 1, 1);
    MakeImage(half555, FormatX1R5G5B5, 1, 1);
    // Red and blue add up to 4, below the 8 that one 5-bit step needs, so their fields are 0 in
    // both formats.
    ASSERT_EQ(half565.Resample(src), 0);
    ASSERT_EQ(half555.Resample(src), 0);
    // 0xFF / 4 x 4 = 0xFC: green 0xFC >> 2 = 63 in 5-6-5 and 0xFC >> 3 = 31 in 5-5-5.
    EXPECT_EQ(RawPixel(half565, 0, 0), (0u << 11) | (63u << 5) | 0u);
    EXPECT_EQ(RawPixel(half555, 0, 0), (0u << 10) | (31u << 5) | 0u);

    Image src8, half;
    MakeImage(src8, FormatA8R8G8B8, 2, 2, {0xFF080808, 0xFF080808, 0xFF080808, 0xFF0F0F0F});
    MakeImage(half, FormatR5G6B5, 1, 1);
    ASSERT_EQ(half.Resample(src8), 0);
    // 2 + 2 + 2 + 3 = 9 per channel: red and blue 9 >> 3 = 1, green 9 >> 2 = 2.
    EXPECT_EQ(RawPixel(half, 0, 0), (1u << 11) | (2u << 5) | 1u);
}

TEST(ImageResample, ResizesToArbitrarySizesWithoutReadingPastTheSource) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        // Adding 1 keeps the sizes above zero. The axes are drawn separately, so one trial may
        // enlarge the width while reducing the height.
        const uint32_t sw = 1 + random() % 37, sh = 1 + random() % 23, dw = 1 + random() % 41, dh = 1 + random() % 19;
        std::vector<uint32_t> argb(sw * sh, 0xFF808080);
        Image src, dst;
        MakeImage(src, FormatA8R8G8B8, sw, sh, argb);
        MakeImage(dst, FormatA8R8G8B8, dw, dh);
        ASSERT_EQ(dst.Resample(src), 0) << sw << "x" << sh << " -> " << dw << "x" << dh;
        // The subtraction is unsigned: one step down in red, green and blue gives 0x00010101 and
        // passes, a word above 0xFF808080 wraps to a huge value and fails, and a lone alpha of
        // 0xFE gives 0x01000000 and fails too.
        for (uint32_t c : ArgbPixels(dst)) {
            // A flat picture stays flat, give or take one step of float truncation.
            EXPECT_LE(0xFF808080 - c, 0x00010101u) << sw << "x" << sh << " -> " << dw << "x" << dh;
        }
    }
}

// One CopyRect call and its outcome. The 12 characters run row by row, so "....bc..ef.." has bc at
// the start of row 1 and ef at the start of row 2.
struct CopyRectCase {
    int srcX, srcY, width, height, dstX, dstY;
    const char* expected;  // the 4x3 destination, '.' untouched, letters from the source
};

TEST(ImageCopyRect, ClipsAgainstBothImages) {
    // Source 3x2 with pixels 'a'..'f'; destination 4x3 of '.'.
    const CopyRectCase cases[] = {
        {0, 0, 3, 2, 0, 0, "abc.def....."},
        {1, 0, 5, 2, 0, 1, "....bc..ef.."},   // hangs over the source's right edge
        {0, 0, 3, 2, 2, 2, "..........ab"},   // cut by the destination
        {-1, 0, 3, 1, 0, 0, ".ab........."},  // negative source origin moves both origins
        {0, 0, 3, 2, -2, -1, "f..........."},
        {0, 0, 0, 2, 0, 0, "............"},
        {3, 0, 2, 2, 0, 0, "............"},
        {0, 0, 3, 2, 4, 0, "............"},
        {0, 0, 2147483647, 2147483647, 1, 1, ".....abc.def"},
        {-2147483647, 0, 3, 2, 0, 0, "............"},
    };
    // Destination (-2, -1) cuts two columns and one row, leaving f in the corner. With width
    // 2147483647 at destination 1, adding the two would overflow an int, so clipping has to avoid
    // that sum. Rectangles clipped to nothing still return 0.
    for (const CopyRectCase& c : cases) {
        Image src, dst;
        ASSERT_EQ(src.Create({3, 2, 0, FormatP8}, nullptr, nullptr), 0);
        // P8 takes one byte per pixel and these rows have no padding, so six letters fill the
        // source and the destination reads back as text.
        memcpy(src.pixels, "abcdef", 6);
        ASSERT_EQ(dst.Create({4, 3, 0, FormatP8}, nullptr, nullptr), 0);
        memset(dst.pixels, '.', 12);
        ASSERT_EQ(dst.CopyRect(src, c.srcX, c.srcY, c.width, c.height, c.dstX, c.dstY), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(dst.pixels), 12), c.expected)
            << c.srcX << "," << c.srcY << " " << c.width << "x" << c.height << " -> " << c.dstX << "," << c.dstY;
    }
}

TEST(ImageCopyRect, FailsBetweenDifferentFormats) {
    Image src, dst;
    // Both formats are 32 bits wide and differ in alpha alone, so an equal pixel size is not
    // enough for CopyRect; Convert accepts such a pair.
    MakeImage(src, FormatA8R8G8B8, 2, 2);
    MakeImage(dst, FormatX8R8G8B8, 2, 2);
    EXPECT_EQ(dst.CopyRect(src, 0, 0, 2, 2, 0, 0), -1);
}

}  // namespace
