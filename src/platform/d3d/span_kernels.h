#pragma once
// The per-draw choice of span kernels: shading (span_shade.cpp) and writing (span_blend.cpp).

#include "platform/d3d/rasterizer.h"

namespace D3DReference {

// The write kernel for the blend states of ps.
WriteFn SelectWriteKernel(const PixelState& ps);

// The shading kernel for the states of ps and affine or perspective triangles.
ShadeFn SelectShadeKernel(const PixelState& ps, bool perspective);

}  // namespace D3DReference
