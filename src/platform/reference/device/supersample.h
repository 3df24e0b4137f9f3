#pragma once
// Multisampled surfaces are drawn supersampled: each pixel is a 2x2 block of stored samples,
// and every read of the picture (present, lock, copy, inspection) sees the block's average.

#include <cstddef>
#include <cstdint>

#include "platform/d3d/d3d8_types.h"
#include "platform/d3d/device_limits.h"

namespace D3DReference {

// Samples per pixel along each axis of a multisampled surface: 2x2 holds the four samples the
// adapter offers.
using D3DLimits::kSupersampleSide;
using D3DLimits::SampleScale;

// The rounded mean of four ARGB colours, channel by channel, without a division.
inline uint32_t AverageOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    constexpr uint32_t kEvenBytes = 0x00FF00FFu;
    constexpr uint32_t kHalfOfFour = 0x00020002u;  // +2 before the shift by 2 rounds half up
    const uint32_t even = (a & kEvenBytes) + (b & kEvenBytes) + (c & kEvenBytes) + (d & kEvenBytes) + kHalfOfFour;
    const uint32_t odd = ((a >> 8) & kEvenBytes) + ((b >> 8) & kEvenBytes) + ((c >> 8) & kEvenBytes) +
                         ((d >> 8) & kEvenBytes) + kHalfOfFour;
    return ((even >> 2) & kEvenBytes) | (((odd >> 2) & kEvenBytes) << 8);
}

// Averages the 2x2 blocks of pixels [x, x + width) x [y, y + height) of a supersampled picture
// (samples `samplePitch` apart per row) into `out` (`outPitch` apart), on the raster threads.
void ResolveBlocks(const uint32_t* samples, size_t samplePitch, int x, int y, int width, int height, uint32_t* out,
                   size_t outPitch);

// The reverse, for a write through a lock: every sample of a pixel's block takes its colour.
void SpreadBlocks(const uint32_t* pixels, size_t pixelPitch, int x, int y, int width, int height, uint32_t* samples,
                  size_t samplePitch);

}  // namespace D3DReference
