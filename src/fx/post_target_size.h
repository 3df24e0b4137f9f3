#pragma once
// The side of the filter's square render targets for a detail choice on a drawing surface.

#include <cstdint>

// The smallest side "High Detail" gives: what it always gave before it followed the drawing.
constexpr int32_t kMinAutoTargetSide = 1024;

// detail is a side (512, 1024, 2048, 4096), taken as it is, or kDetailAuto: the power of two at
// or above the larger side of the 4:3 box the virtual screen takes on a surfaceWidth x
// surfaceHeight surface (the whole surface when stretched), at least kMinAutoTargetSide, and no
// larger than the device's largest texture (maxSide, 0 = unknown) allows.
int32_t PostTargetSide(int32_t detail, int32_t surfaceWidth, int32_t surfaceHeight, bool stretch, uint32_t maxSide);

// Whether the layers captured into a target of this side are drawn multisampled when the viewer
// asked for antialiasing. Up to 2048: a 4096 target already holds 1.4 texels per pixel of a 4K
// box, and its three multisampled surfaces would take 768 MiB more.
constexpr int32_t kMaxSampledCaptureSide = 2048;
constexpr bool SampledCapture(int32_t side) { return side <= kMaxSampledCaptureSide; }
