#pragma once
// The surface formats the reference device stores. Colour surfaces keep their pixels decoded as
// 32-bit ARGB (the layout the sampler and blender work on); the format's own bytes exist only
// while a surface is locked. Writes into a low-precision target are quantised per span so that
// later reads see what the format can hold.

#include <cstdint>

#include "platform/d3d/d3d8_types.h"

namespace D3DReference {

struct FormatInfo {
    uint32_t bytesPerPixel = 0;
    bool colour = false;
    bool hasAlpha = false;
    bool depth = false;
    uint32_t depthBits = 0;
    bool stencil = false;
};

// Null for a format the device cannot store.
const FormatInfo* GetFormatInfo(D3DFORMAT format);

// Format bytes <-> decoded ARGB, one row of n pixels.
void DecodeColorRow(D3DFORMAT format, const uint8_t* src, uint32_t* dst, int n);
void EncodeColorRow(D3DFORMAT format, const uint32_t* src, uint8_t* dst, int n);

// Reduces decoded pixels to what the format holds (alpha 255 where the format has none).
using QuantizeFn = void (*)(uint32_t* pixels, int n);
// Null when the format holds every ARGB value (A8R8G8B8).
QuantizeFn GetQuantizer(D3DFORMAT format);

// Depth values are stored as unsigned integers of the format's depth bits, stencil apart.
uint32_t MaxDepthValue(const FormatInfo& info);
// The largest stencil value of a depth format (0 without stencil).
uint32_t MaxStencilValue(D3DFORMAT format);
void EncodeDepthRow(D3DFORMAT format, const uint32_t* depth, const uint8_t* stencil, uint8_t* dst, int n);
void DecodeDepthRow(D3DFORMAT format, const uint8_t* src, uint32_t* depth, uint8_t* stencil, int n);

}  // namespace D3DReference
