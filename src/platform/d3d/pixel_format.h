#pragma once
// What each surface format holds: bytes per pixel, colour or depth, alpha, depth and stencil bits.
// Device-neutral: every device sizes and checks its surfaces by these.

#include <cstdint>

#include "platform/d3d/d3d8_types.h"

namespace D3DFormats {

struct FormatInfo {
    uint32_t bytesPerPixel = 0;
    bool colour = false;
    bool hasAlpha = false;
    bool depth = false;
    uint32_t depthBits = 0;
    bool stencil = false;
};

// Null for a format no device stores.
const FormatInfo* GetFormatInfo(D3DFORMAT format);

// The largest depth value of the format's depth bits.
uint32_t MaxDepthValue(const FormatInfo& info);
// The largest stencil value of a depth format (0 without stencil).
uint32_t MaxStencilValue(D3DFORMAT format);

}  // namespace D3DFormats
