/*
 * Measures how two ARGB pictures differ and judges or draws the result. CompareFrames gathers the
 * figures that WithinBound tests, while DifferencePicture applies the same per-pixel matching rule
 * on its own. Alpha is ignored throughout, and both input arrays must hold at least the given
 * number of pixels.
 */
#include "app/commands/frame_difference.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kMismatchColour = 0xFFFF0000u;
constexpr int kChannelMax = 255;
// Bit positions in the order red, green, blue, which is also the order of meanDifference.
constexpr int kShift[kColourChannels] = {16, 8, 0};

int Channel(uint32_t pixel, int channel) { return static_cast<int>((pixel >> kShift[channel]) & 0xFFu); }

}  // namespace

FrameDifference CompareFrames(const uint32_t* a, const uint32_t* b, size_t pixels) {
    FrameDifference result;
    result.pixels = pixels;
    // Avoids dividing by zero; the defaults left in place count as a perfect match and pass
    // WithinBound.
    if (pixels == 0) return result;
    uint64_t sums[kColourChannels] = {};
    size_t matching = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < kColourChannels; ++c) {
            const int d = std::abs(Channel(a[i], c) - Channel(b[i], c));
            sums[c] += static_cast<uint64_t>(d);
            worst = std::max(worst, d);
        }
        // The worst channel decides: differences of 4, 0 and 8 match, 4, 0 and 9 do not.
        if (worst <= kMatchLevels) ++matching;
        result.largest = std::max(result.largest, worst);
    }
    result.matchingShare = static_cast<double>(matching) / static_cast<double>(pixels);
    for (int c = 0; c < kColourChannels; ++c) {
        result.meanDifference[c] = static_cast<double>(sums[c]) / static_cast<double>(pixels);
    }
    return result;
}

// Both tests are needed: one pixel in 100 off by 255 on a channel passes the share at 0.99 but
// fails on a mean of 2.55.
bool WithinBound(const FrameDifference& difference) {
    if (difference.matchingShare < kMinMatchingShare) return false;
    for (double mean : difference.meanDifference) {
        if (mean > kMaxMeanDifference) return false;
    }
    return true;
}

void DifferencePicture(const uint32_t* a, const uint32_t* b, size_t pixels, std::vector<uint32_t>* picture) {
    picture->resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t shown = kOpaque;
        bool matches = true;
        for (int c = 0; c < kColourChannels; ++c) {
            const int d = std::abs(Channel(a[i], c) - Channel(b[i], c));
            matches = matches && d <= kMatchLevels;
            // Differences of 4, 0 and 8 show as 64, 0 and 128; the clamp keeps a channel within
            // its own eight bits.
            shown |= static_cast<uint32_t>(std::min(d * kDifferenceScale, kChannelMax)) << kShift[c];
        }
        (*picture)[i] = matches ? shown : kMismatchColour;
    }
}
