#pragma once
// Small helpers for building and reading pictures in tests.

#include <cstring>
#include <vector>

#include "render/image.h"

// Creates an owned image of that format and fills it from A8R8G8B8 words, row by row.
inline void MakeImage(Image& image, const PixelFormat& format, uint32_t width, uint32_t height,
                      const std::vector<uint32_t>& argb = {}) {
    const ImageDesc desc = {width, height, 0, format};
    ASSERT_EQ(image.Create(desc, nullptr, nullptr), 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t value = argb.empty() ? 0 : PackPixel(format, argb[y * width + x]);
            WritePixelValue(format.bits, image.PixelAddress(0, y), x, value);
        }
    }
}

inline uint32_t RawPixel(const Image& image, uint32_t x, uint32_t y) {
    return ReadPixelValue(image.Format().bits, image.PixelAddress(0, y), x);
}

// The pixel as A8R8G8B8; palette pictures through their palette.
inline uint32_t ArgbPixel(const Image& image, uint32_t x, uint32_t y) {
    if (image.Format().bits == 8) {
        return UnpackPixel(image.palette->format, image.palette->entries[*image.PixelAddress(x, y)]);
    }
    return UnpackPixel(image.Format(), RawPixel(image, x, y));
}

inline std::vector<uint32_t> ArgbPixels(const Image& image) {
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < image.Height(); ++y) {
        for (uint32_t x = 0; x < image.Width(); ++x) out.push_back(ArgbPixel(image, x, y));
    }
    return out;
}
