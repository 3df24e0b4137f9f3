#pragma once
// How the reference device stores its surfaces' pixels. Colour surfaces keep their pixels decoded as
// 32-bit ARGB (the layout the sampler and blender work on); the format's own bytes exist only
// while a surface is locked. Writes into a low-precision target are quantised per span so that
// later reads see what the format can hold.

#include <cstdint>

#include "platform/d3d/d3d8_types.h"
#include "platform/d3d/pixel_format.h"

namespace D3DReference {

using D3DFormats::FormatInfo;
using D3DFormats::GetFormatInfo;
using D3DFormats::MaxDepthValue;
using D3DFormats::MaxStencilValue;

// Format bytes <-> decoded ARGB, one row of n pixels.
void DecodeColorRow(D3DFORMAT format, const uint8_t* src, uint32_t* dst, int n);
void EncodeColorRow(D3DFORMAT format, const uint32_t* src, uint8_t* dst, int n);

// Reduces decoded pixels to what the format holds (alpha 255 where the format has none).
using QuantizeFn = void (*)(uint32_t* pixels, int n);
// Null when the format holds every ARGB value (A8R8G8B8).
QuantizeFn GetQuantizer(D3DFORMAT format);
// True for the formats whose quantizer only sets alpha to 255 (colour without alpha bits).
// Their surfaces are opaque from the start, so a write that sets alpha on the pixels it
// writes leaves the same bytes as the quantizer run over the span.
bool ForcesOpaqueAlpha(D3DFORMAT format);

// Depth values are stored as unsigned integers of the format's depth bits, stencil apart.
void EncodeDepthRow(D3DFORMAT format, const uint32_t* depth, const uint8_t* stencil, uint8_t* dst, int n);
void DecodeDepthRow(D3DFORMAT format, const uint8_t* src, uint32_t* depth, uint8_t* stencil, int n);

}  // namespace D3DReference
