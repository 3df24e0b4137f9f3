#pragma once
// The span kernels: shading (span_shade.cpp), sampling (texture_span.cpp) and writing
// (span_blend.cpp). Each of these files is compiled twice, once for SSE2 (the x86-64 baseline)
// into namespace Sse2 and once through its *_avx2.cpp twin, which defines TESSALY_KERNELS_AVX2,
// into namespace Avx2; the draw picks one set at run time (span_dispatch.cpp). Both sets give
// the same bytes: the AVX2 build may not contract multiplies and adds (no FMA), and its wider
// loops do the same integer and float operations per pixel.
//
// A kernel file includes everything first, then opens TESSALY_KERNELS_BEGIN: the target switch
// applies only to code defined after it, so no inline function shared with the SSE2 build is
// compiled with AVX2 instructions.

#include "platform/reference/pipeline/rasterizer.h"
#include "platform/reference/spans/texture_sampler.h"

#if defined(TESSALY_KERNELS_AVX2)
#define TESSALY_KERNEL_NS Avx2
#if defined(__clang__)
#define TESSALY_KERNELS_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define TESSALY_KERNELS_END _Pragma("clang attribute pop")
#else
#define TESSALY_KERNELS_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define TESSALY_KERNELS_END _Pragma("GCC pop_options")
#endif
#else
#define TESSALY_KERNEL_NS Sse2
#define TESSALY_KERNELS_BEGIN
#define TESSALY_KERNELS_END
#endif

namespace D3DReference {
namespace TESSALY_KERNEL_NS {

// The write kernel for the blend states of ps.
WriteFn SelectWriteKernel(const PixelState& ps);

// The shading kernel for the states of ps and affine or perspective triangles.
ShadeFn SelectShadeKernel(const PixelState& ps, bool perspective);

// Samples pixels skip..skip + n - 1 of a row of `total` pixels whose coordinates step linearly
// (an affine triangle's row): u = u0 + i * du, v = v0 + i * dv, with the level choice fixed for
// the row. Texel positions are stepped in fixed point from the row's first pixel, so no float
// conversion is needed per pixel and a pixel's texels do not depend on where the row is cut.
void SampleAffineSpan(const Sampler& s, const LevelChoice& choice, double u0, double du, double v0, double dv,
                      int total, int skip, int n, uint32_t* out);

// Samples n pixels at their own coordinates (a perspective span), each with the level choice
// given for it. `out` must have room for n + kSpanPadding pixels.
void SampleSpanAt(const Sampler& s, const LevelChoice* choices, int n, const float* us, const float* vs,
                  uint32_t* out);

}  // namespace TESSALY_KERNEL_NS
}  // namespace D3DReference
