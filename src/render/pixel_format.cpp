/*
 * Moves pixels between packed rows and A8R8G8B8 words in two stages: one assembles or scatters a
 * pixel's bytes by bit depth, the other moves channels by the format's masks, shifts and losses.
 * The row helpers chain both stages for each pixel. Nothing checks bounds, so both buffers must
 * hold n pixels.
 */
#include "render/pixel_format.h"

uint32_t ReadPixelValue(uint32_t bits, const uint8_t* row, uint32_t i) {
    switch (bits) {
        case 16: {
            const uint8_t* p = row + i * 2;
            return p[0] | (p[1] << 8);
        }
        case 24: {
            const uint8_t* p = row + i * 3;
            return (p[0] << 16) | (p[1] << 8) | p[2];
        }
        // Every depth other than 16 and 24 is taken as four bytes, so an 8-bit row must not come
        // here.
        default: {
            const uint8_t* p = row + i * 4;
            // The top byte is widened first because shifting 128 or more left by 24 would overflow
            // a signed int.
            return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        }
    }
}

void WritePixelValue(uint32_t bits, uint8_t* row, uint32_t i, uint32_t value) {
    switch (bits) {
        case 16: {
            uint8_t* p = row + i * 2;
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            break;
        }
        case 24: {
            uint8_t* p = row + i * 3;
            p[0] = static_cast<uint8_t>(value >> 16);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value);
            break;
        }
        default: {
            uint8_t* p = row + i * 4;
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            p[3] = static_cast<uint8_t>(value >> 24);
            break;
        }
    }
}

// For R5G6B5, 0xF800 gives red 31 << 3 = 248 and the result 0xFFF80000.
uint32_t UnpackPixel(const PixelFormat& f, uint32_t v) {
    const uint32_t red = ((v & f.redMask) >> f.redShift) << f.redLoss;
    const uint32_t green = ((v & f.greenMask) >> f.greenShift) << f.greenLoss;
    const uint32_t blue = ((v & f.blueMask) >> f.blueShift) << f.blueLoss;
    const uint32_t alpha = f.HasAlpha() ? ((v & f.alphaMask) >> f.alphaShift) << f.alphaLoss : 0xFF;
    return (alpha << 24) | ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

uint32_t PackPixel(const PixelFormat& f, uint32_t c) {
    const uint32_t red = ((c >> 16) & 0xFF) >> f.redLoss;
    const uint32_t green = ((c >> 8) & 0xFF) >> f.greenLoss;
    const uint32_t blue = (c & 0xFF) >> f.blueLoss;
    uint32_t v = (red << f.redShift) | (green << f.greenShift) | (blue << f.blueShift);
    // With A1R5G5B5 the loss of 7 makes alpha 128 and above set the bit, and 127 and below clear
    // it.
    if (f.HasAlpha()) v |= ((c >> 24) >> f.alphaLoss) << f.alphaShift;
    return v;
}

void UnpackRow(const PixelFormat& format, const uint8_t* row, uint32_t* argb, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) argb[i] = UnpackPixel(format, ReadPixelValue(format.bits, row, i));
}

void PackRow(const PixelFormat& format, const uint32_t* argb, uint8_t* row, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) WritePixelValue(format.bits, row, i, PackPixel(format, argb[i]));
}
