#pragma once
// How far two pictures of the same frame, drawn by two devices, are apart: the share of pixels
// within a few levels on every colour channel, the largest difference and the mean absolute
// difference per channel, judged against the bound the GPU device must keep.

#include <cstddef>
#include <cstdint>
#include <vector>

// A pixel counts as matching when no colour channel is more than this many levels off: the
// GPU rounds filtering, blending and fog differently from the reference device by a few levels.
constexpr int kMatchLevels = 8;
// At least this share of a frame's pixels must match (edges may fall on other pixels)...
constexpr double kMinMatchingShare = 0.99;
// ...and no channel may be off by more than this on average.
constexpr double kMaxMeanDifference = 1.5;

constexpr int kColourChannels = 3;  // red, green, blue; alpha is not shown

struct FrameDifference {
    size_t pixels = 0;
    double matchingShare = 1.0;                     // pixels within kMatchLevels on every channel
    int largest = 0;                                // the largest difference on any channel
    double meanDifference[kColourChannels] = {};    // red, green, blue
};

// Compares two ARGB pictures of the same size, rows of `pixels` values in one array each.
FrameDifference CompareFrames(const uint32_t* a, const uint32_t* b, size_t pixels);
// True when the difference keeps the bound.
bool WithinBound(const FrameDifference& difference);
// A picture of where they differ: red where a pixel does not match, elsewhere the absolute
// difference per channel scaled up (kDifferenceScale), so that small drifts show as grey.
constexpr int kDifferenceScale = 16;
void DifferencePicture(const uint32_t* a, const uint32_t* b, size_t pixels, std::vector<uint32_t>* picture);
