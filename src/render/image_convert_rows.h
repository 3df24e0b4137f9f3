#pragma once
// Row converters between the pixel formats of the format table.

#include <cstdint>

#include "render/pixel_format.h"

using ConvertRowFunction = void (*)(const uint8_t* src, uint8_t* dst, uint32_t n);

// Unpacks each source pixel to A8R8G8B8 and packs it into the destination format; works for
// any pair of 16, 24 and 32-bit formats. scratch holds n words.
void ConvertRowGeneral(const PixelFormat& srcFormat, const uint8_t* src, const PixelFormat& dstFormat,
                       uint8_t* dst, uint32_t n, uint32_t* scratch);

// A converter specialised for one pair of different table formats (four pixels per step where
// both are 16 or 32 bits), giving exactly the general result; null for any other pair.
ConvertRowFunction FindFastRowConverter(const PixelFormat& srcFormat, const PixelFormat& dstFormat);
