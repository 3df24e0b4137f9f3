#pragma once
// Pixel layouts of in-memory pictures and the row helpers that move pixels through the
// A8R8G8B8 working format.

#include <cstdint>

// Thirteen words; two formats are the same format exactly when every word is equal.
// A shift is the bit position of a channel's lowest bit, a loss is 8 minus its bit count;
// an alpha loss of 8 marks a format without alpha.
struct PixelFormat {
    uint32_t bits;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint32_t redShift;
    uint32_t greenShift;
    uint32_t blueShift;
    uint32_t alphaShift;
    uint32_t redLoss;
    uint32_t greenLoss;
    uint32_t blueLoss;
    uint32_t alphaLoss;

    bool operator==(const PixelFormat&) const = default;
    uint32_t BytesPerPixel() const { return bits / 8; }
    bool HasAlpha() const { return alphaLoss != kNoAlphaLoss; }

    static constexpr uint32_t kNoAlphaLoss = 8;
};

// 24-bit values are read with the first byte in memory as the most significant.
inline constexpr PixelFormat FormatP8 = {8, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8};
inline constexpr PixelFormat FormatX1R5G5B5 = {16, 0x7C00, 0x03E0, 0x001F, 0, 10, 5, 0, 0, 3, 3, 3, 8};
inline constexpr PixelFormat FormatR5G6B5 = {16, 0xF800, 0x07E0, 0x001F, 0, 11, 5, 0, 0, 3, 2, 3, 8};
inline constexpr PixelFormat FormatA4R4G4B4 = {16, 0x0F00, 0x00F0, 0x000F, 0xF000, 8, 4, 0, 12, 4, 4, 4, 4};
inline constexpr PixelFormat FormatA1R5G5B5 = {16, 0x7C00, 0x03E0, 0x001F, 0x8000, 10, 5, 0, 15, 3, 3, 3, 7};
inline constexpr PixelFormat FormatRGB24 = {24, 0xFF0000, 0x00FF00, 0x0000FF, 0, 16, 8, 0, 0, 0, 0, 0, 8};
inline constexpr PixelFormat FormatBGR24 = {24, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 8, 16, 0, 0, 0, 0, 8};
inline constexpr PixelFormat FormatA8R8G8B8 = {32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, 16, 8, 0, 24, 0, 0, 0, 0};
inline constexpr PixelFormat FormatX8R8G8B8 = {32, 0xFF0000, 0x00FF00, 0x0000FF, 0, 16, 8, 0, 0, 0, 0, 0, 8};

// Reads or writes the value of pixel i of a row of 16, 24 or 32 bits per pixel.
uint32_t ReadPixelValue(uint32_t bits, const uint8_t* row, uint32_t i);
void WritePixelValue(uint32_t bits, uint8_t* row, uint32_t i, uint32_t value);

// Widens each channel by a plain left shift (5-bit 31 becomes 248); no alpha reads as 255.
uint32_t UnpackPixel(const PixelFormat& format, uint32_t value);
// Truncates each channel to the format's width; a format without alpha gets zero alpha bits.
uint32_t PackPixel(const PixelFormat& format, uint32_t argb);

// Row helpers for 16, 24 and 32 bits per pixel: n pixels to or from A8R8G8B8 words.
void UnpackRow(const PixelFormat& format, const uint8_t* row, uint32_t* argb, uint32_t n);
void PackRow(const PixelFormat& format, const uint32_t* argb, uint8_t* row, uint32_t n);
