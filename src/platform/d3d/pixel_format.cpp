/*
 * Maps a surface format to a constant record of its layout, and derives the largest depth and
 * stencil values. The records live as long as the program, so callers may keep the pointer and
 * never free it.
 */
#include "platform/d3d/pixel_format.h"

namespace D3DFormats {
namespace {

// The values follow the order of FormatInfo: bytes per pixel, colour, alpha, depth, depth bits,
// stencil.
constexpr FormatInfo kA8R8G8B8{4, true, true, false, 0, false};
constexpr FormatInfo kX8R8G8B8{4, true, false, false, 0, false};
constexpr FormatInfo kR8G8B8{3, true, false, false, 0, false};
constexpr FormatInfo kR5G6B5{2, true, false, false, 0, false};
constexpr FormatInfo kX1R5G5B5{2, true, false, false, 0, false};
constexpr FormatInfo kA1R5G5B5{2, true, true, false, 0, false};
constexpr FormatInfo kA4R4G4B4{2, true, true, false, 0, false};
constexpr FormatInfo kD16{2, false, false, true, 16, false};
constexpr FormatInfo kD15S1{2, false, false, true, 15, true};
constexpr FormatInfo kD24S8{4, false, false, true, 24, true};
constexpr FormatInfo kD24X8{4, false, false, true, 24, false};
constexpr FormatInfo kD24X4S4{4, false, false, true, 24, true};
constexpr FormatInfo kD32{4, false, false, true, 32, false};

}  // namespace

const FormatInfo* GetFormatInfo(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: return &kA8R8G8B8;
        case D3DFMT_X8R8G8B8: return &kX8R8G8B8;
        case D3DFMT_R8G8B8: return &kR8G8B8;
        case D3DFMT_R5G6B5: return &kR5G6B5;
        case D3DFMT_X1R5G5B5: return &kX1R5G5B5;
        case D3DFMT_A1R5G5B5: return &kA1R5G5B5;
        case D3DFMT_A4R4G4B4: return &kA4R4G4B4;
        case D3DFMT_D16:
        // Both D16 formats share a record, so the record alone cannot tell whether a surface is
        // lockable.
        case D3DFMT_D16_LOCKABLE: return &kD16;
        case D3DFMT_D15S1: return &kD15S1;
        case D3DFMT_D24S8: return &kD24S8;
        case D3DFMT_D24X8: return &kD24X8;
        case D3DFMT_D24X4S4: return &kD24X4S4;
        case D3DFMT_D32: return &kD32;
        default: return nullptr;
    }
}

uint32_t MaxDepthValue(const FormatInfo& info) {
    // Shifting a 32-bit value by 32 is undefined, so D32 is answered apart. For 16 bits the shift
    // gives 65536 - 1 = 65535.
    return info.depthBits >= 32 ? 0xFFFFFFFFu : ((1u << info.depthBits) - 1u);
}

// Takes the format because the record says only whether stencil exists, not how many bits: 1, 4
// and 8 bits give 1, 15 and 255.
uint32_t MaxStencilValue(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D15S1: return 1;
        case D3DFMT_D24X4S4: return 15;
        case D3DFMT_D24S8: return 255;
        default: return 0;
    }
}

}  // namespace D3DFormats
