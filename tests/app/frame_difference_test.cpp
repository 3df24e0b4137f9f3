// The comparison of two devices' frames: which pairs keep the bound, and what the figures say.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/commands/compare_times.h"
#include "app/commands/frame_difference.h"

namespace {

// Feeds small synthetic frames to CompareFrames and hands the result to WithinBound, so the
// figures and the verdict are checked separately. The frames differ from a flat grey one in known
// pixels by known amounts, which lets the expected share, mean and largest difference be worked
// out by hand. DifferencePicture is checked on three pixels. The CompareTimes tests then cover
// where the compared moments come from: a list typed as text, or the sync times of a script, both
// held to kMaxCompareFrames.
constexpr size_t kPixels = 1000;  // so that one pixel is 0.1 %
constexpr uint32_t kGrey = 0xFF808080u;

std::vector<uint32_t> Flat(uint32_t colour) { return std::vector<uint32_t>(kPixels, colour); }

// The share is a fraction from 0 to 1. Green has no field here because no case changes green
// alone; that is left to the test of a single channel.
struct PairCase {
    const char* name;
    std::vector<uint32_t> other;  // against a flat grey frame
    bool within;
    double share;
    int largest;
    double meanRed;
    double meanBlue;
};

// The stride of 7 shares no factor with 1000, so the changed pixels are distinct for counts up to
// kPixels: 11 pixels land on 0, 7, 14 up to 70, and exactly 11 of 1000 differ.
std::vector<uint32_t> WithPixels(uint32_t colour, size_t count, uint32_t base = kGrey) {
    std::vector<uint32_t> frame = Flat(base);
    for (size_t i = 0; i < count; ++i) frame[i * 7 % kPixels] = colour;
    return frame;
}

TEST(FrameDifference, PairsAgainstTheBound) {
    // The cases sit on both sides of each limit. A difference of 8 still matches and 9 does not;
    // 990 matching pixels pass and 989 fail; a mean of 1.0 passes and 2.0 fails. Ten pixels off by
    // 128 give a mean of 10 * 128 / 1000 = 1.28.
    const PairCase cases[] = {
        {.name = "identical", .other = Flat(kGrey), .within = true, .share = 1.0, .largest = 0, .meanRed = 0.0,
         .meanBlue = 0.0},
        {.name = "one pixel off by 9 on red", .other = WithPixels(0xFF898080u, 1), .within = true, .share = 0.999,
         .largest = 9, .meanRed = 0.009, .meanBlue = 0.0},
        {.name = "a flat shift of 1 level", .other = Flat(0xFF818181u), .within = true, .share = 1.0, .largest = 1,
         .meanRed = 1.0, .meanBlue = 1.0},
        {.name = "a flat shift of 2 levels: the mean is past 1.5", .other = Flat(0xFF828282u), .within = false,
         .share = 1.0, .largest = 2, .meanRed = 2.0, .meanBlue = 2.0},
        {.name = "a flat shift of 8 levels: every pixel matches, the mean is too high", .other = Flat(0xFF888888u),
         .within = false, .share = 1.0, .largest = 8, .meanRed = 8.0, .meanBlue = 8.0},
        {.name = "ten pixels off by 9: 99 % still match", .other = WithPixels(0xFF808089u, 10), .within = true,
         .share = 0.99, .largest = 9, .meanRed = 0.0, .meanBlue = 0.09},
        {.name = "eleven pixels off by 9", .other = WithPixels(0xFF808089u, 11), .within = false, .share = 0.989,
         .largest = 9, .meanRed = 0.0, .meanBlue = 0.099},
        {.name = "ten pixels far off: 99 % match and the mean stays under 1.5", .other = WithPixels(0xFF008080u, 10),
         .within = true, .share = 0.99, .largest = 128, .meanRed = 1.28, .meanBlue = 0.0},
        {.name = "alpha is not shown and not compared", .other = Flat(0x00808080u), .within = true, .share = 1.0,
         .largest = 0, .meanRed = 0.0, .meanBlue = 0.0},
    };
    for (const PairCase& c : cases) {
        const std::vector<uint32_t> reference = Flat(kGrey);
        const FrameDifference d = CompareFrames(reference.data(), c.other.data(), kPixels);
        EXPECT_EQ(WithinBound(d), c.within) << c.name;
        // Values such as 0.989 have no exact binary form, so the figures are compared with a small
        // tolerance.
        EXPECT_NEAR(d.matchingShare, c.share, 1e-9) << c.name;
        EXPECT_EQ(d.largest, c.largest) << c.name;
        // Index 0 is red, bits 16 to 23 of the pixel, and index 2 is blue, the lowest byte.
        EXPECT_NEAR(d.meanDifference[0], c.meanRed, 1e-9) << c.name;
        EXPECT_NEAR(d.meanDifference[2], c.meanBlue, 1e-9) << c.name;
    }
}

TEST(FrameDifference, MeanOfOneChannelAloneFailsTheFrame) {
    // 1.6 levels on green only, everywhere: each channel is judged on its own.
    std::vector<uint32_t> other = Flat(kGrey);
    // A difference of 2 still matches, so the share stays at 1.0 and the green mean alone can fail
    // the frame. Averaged over three channels it would be about 0.53 and would pass.
    for (size_t i = 0; i < kPixels; ++i) other[i] = i % 5 < 4 ? 0xFF808280u : kGrey;  // 2 * 0.8 = 1.6
    const std::vector<uint32_t> reference = Flat(kGrey);
    const FrameDifference d = CompareFrames(reference.data(), other.data(), kPixels);
    EXPECT_NEAR(d.meanDifference[1], 1.6, 1e-9);
    EXPECT_FALSE(WithinBound(d));
}

// The last pixel is 9 levels off on blue. That is past the matching limit of 8, so it turns solid
// red instead of a scaled blue.
TEST(FrameDifference, PictureIsRedWhereAPixelDoesNotMatchAndScaledElsewhere) {
    const uint32_t a[] = {kGrey, kGrey, kGrey};
    const uint32_t b[] = {kGrey, 0xFF828180u, 0xFF808089u};
    std::vector<uint32_t> picture;
    DifferencePicture(a, b, 3, &picture);
    ASSERT_EQ(picture.size(), 3u);
    EXPECT_EQ(picture[0], 0xFF000000u);
    EXPECT_EQ(picture[1], 0xFF201000u);  // 2 and 1 levels, times 16
    EXPECT_EQ(picture[2], 0xFFFF0000u);
}

TEST(FrameDifference, EmptyFrameMatches) {
    // With a count of zero the pointers must not be read, and the figures must still come out
    // within the bound although there is no pixel to average over.
    const FrameDifference d = CompareFrames(nullptr, nullptr, 0);
    EXPECT_TRUE(WithinBound(d));
}

struct TimesCase {
    const char* name;
    const char* text;
    int result;
    std::vector<float> times;
};

TEST(CompareTimes, ParsesListsOfTimes) {
    const TimesCase cases[] = {
        {.name = "one", .text = "1.5", .result = 0, .times = {1.5f}},
        {.name = "sorted without repeats", .text = "3,1,3,2", .result = 0, .times = {1.0f, 2.0f, 3.0f}},
        {.name = "negative", .text = "1,-2", .result = -1, .times = {}},
        {.name = "empty item", .text = "1,,2", .result = -1, .times = {}},
        {.name = "trailing comma", .text = "1,", .result = -1, .times = {}},
        {.name = "not a number", .text = "six", .result = -1, .times = {}},
        {.name = "infinite", .text = "inf", .result = -1, .times = {}},
    };
    for (const TimesCase& c : cases) {
        std::vector<float> times;
        EXPECT_EQ(ParseCompareTimes(c.text, &times), c.result) << c.name;
        // The list is compared on success only; its contents after a refusal are not part of what
        // is tested.
        if (c.result == 0) {
            EXPECT_EQ(times, c.times) << c.name;
        }
    }
}

TEST(CompareTimes, RefusesMoreThanTheCap) {
    std::string text = "0";
    // Starting from "0", this makes kMaxCompareFrames + 1 different times. They have to differ,
    // since repeats are dropped from a list.
    for (int i = 1; i <= kMaxCompareFrames; ++i) text += "," + std::to_string(i);
    std::vector<float> times;
    EXPECT_EQ(ParseCompareTimes(text.c_str(), &times), -1);
}

TEST(CompareTimes, SpreadsOverTheScriptWithEachPartStart) {
    const std::vector<float> times = CompareTimesForSyncTimes({10.0f, 13.0f});
    // Steps of 4 s from 0.5 give 0.5, 4.5, 8.5 and 12.5, and the part starting at 10 adds 10.5.
    // The part starting at 13 adds nothing, as the script ends there.
    const std::vector<float> expected = {0.5f, 4.5f, 8.5f, 10.5f, 12.5f};
    EXPECT_EQ(times, expected);
}

TEST(CompareTimes, ScriptWithoutSyncTimeGetsOneFrame) {
    EXPECT_EQ(CompareTimesForSyncTimes({}), std::vector<float>{kFirstCompareTime});
}

TEST(CompareTimes, EndlessScriptKeepsToTheCap) {
    const std::vector<float> times = CompareTimesForSyncTimes({5.0f, 1e30f});
    EXPECT_LE(times.size(), static_cast<size_t>(kMaxCompareFrames));
    EXPECT_GT(times.size(), 100u);
    EXPECT_EQ(times.front(), kFirstCompareTime);
    // 5.5 is not on the 4 s grid, so it can come only from the part that starts at 5. The cap must
    // not push it out.
    EXPECT_NE(std::find(times.begin(), times.end(), 5.5f), times.end());
}

}  // namespace
