#pragma once
// The limits every device keeps, each with its reason, and the supersampling every device draws
// multisampled surfaces with, so that the devices refuse, store and report alike.

#include <cstdint>

#include "platform/d3d/d3d8_types.h"

namespace D3DLimits {

// A multisampled surface (4 samples) is stored and drawn at twice its width and height, its
// samples averaged 2x2 wherever its picture is read.
constexpr int kSupersampleSide = 2;
// The stored side of a surface per pixel of this multisample type.
constexpr int SampleScale(D3DMULTISAMPLE_TYPE type) { return type == D3DMULTISAMPLE_NONE ? 1 : kSupersampleSide; }

// The largest stored surface side and buffer a device allocates: larger requests fail as out of
// memory instead of exhausting the machine. A 4096 post-processing target for a 4K picture, and
// its supersampled surface, fit; the caps report the side as the largest texture.
constexpr UINT kMaxSurfaceSide = 8192;
constexpr UINT kMaxBufferBytes = 64u << 20;

// True when a surface of this size and multisample type would store more than kMaxSurfaceSide.
constexpr bool SizeTooLarge(UINT width, UINT height, D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE) {
    const auto scale = static_cast<uint64_t>(SampleScale(samples));
    return width * scale > kMaxSurfaceSide || height * scale > kMaxSurfaceSide;
}

// The most primitives one draw may ask for (the caps report it).
constexpr DWORD kMaxPrimitiveCount = 0xFFFFF;
// Lights lit at once (the caps report it).
constexpr int kMaxActiveLights = 8;
// Light indices are sparse but the table is dense: an index past this is refused rather than
// growing the table to billions of entries.
constexpr DWORD kMaxLightIndex = 4095;

}  // namespace D3DLimits
