/*
 * Converts rows of pixels between a surface format's byte layout and the working form: 32-bit ARGB
 * for colour, separate depth and stencil values for depth formats. The 16-bit colour formats go
 * through one pair of per-pixel routines, and the quantizers run that same pair back to back, so a
 * quantised pixel equals one that was encoded and decoded again. Nothing here keeps state, and row
 * lengths are trusted, so source and destination must hold n pixels.
 */
#include "platform/reference/spans/format_conversion.h"

#include <cstring>

namespace D3DReference {
namespace {

// Repeats the top bits in the freed low bits so the range ends map exactly: 0 stays 0, 31 gives
// 248 | 7 = 255, and 16 gives 128 | 4 = 132.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
inline uint32_t Expand4(uint32_t v) { return v * 17; }

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Store16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The top field is shifted without a mask, so v must not exceed 16 bits. A format outside the four
// cases decodes to transparent black.
uint32_t Decode16(D3DFORMAT format, uint32_t v) {
    switch (format) {
        case D3DFMT_R5G6B5:
            return Argb(255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
        case D3DFMT_X1R5G5B5:
            return Argb(255, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
        case D3DFMT_A1R5G5B5:
            return Argb((v & 0x8000) ? 255 : 0, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
        case D3DFMT_A4R4G4B4:
            return Argb(Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15));
        default:
            return 0;
    }
}

// Channels are truncated, not rounded. The bits kept are the ones the expansion puts on top, so
// encoding a decoded value returns the same value and repeated quantising changes nothing further.
uint32_t Encode16(D3DFORMAT format, uint32_t c) {
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    switch (format) {
        case D3DFMT_R5G6B5:
            return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        case D3DFMT_X1R5G5B5:
            return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        case D3DFMT_A1R5G5B5:
            // One alpha bit remains: 127 becomes 0 and 128 becomes 1, which decodes to 255.
            return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        case D3DFMT_A4R4G4B4:
            return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
        default:
            return 0;
    }
}

void ForceOpaque(uint32_t* p, int n) {
    for (int i = 0; i < n; ++i) p[i] |= 0xFF000000u;
}

// The format is a template argument so that each instance fits the plain QuantizeFn pointer. In
// R5G6B5 a red of 135 is stored as 16 and comes back as 132.
template <D3DFORMAT F>
void Quantize16(uint32_t* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = Decode16(F, Encode16(F, p[i]));
}

}  // namespace

void DecodeColorRow(D3DFORMAT format, const uint8_t* src, uint32_t* dst, int n) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            break;
        case D3DFMT_X8R8G8B8:
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            // The copied top byte is whatever the source held, so alpha has to be set afterwards.
            ForceOpaque(dst, n);
            break;
        case D3DFMT_R8G8B8:
            // Bytes lie in memory as blue, green, red.
            for (int i = 0; i < n; ++i) dst[i] = Argb(255, src[3 * i + 2], src[3 * i + 1], src[3 * i]);
            break;
        default:
            for (int i = 0; i < n; ++i) dst[i] = Decode16(format, Load16(src + 2 * i));
            break;
    }
}

void EncodeColorRow(D3DFORMAT format, const uint32_t* src, uint8_t* dst, int n) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            break;
        case D3DFMT_R8G8B8:
            for (int i = 0; i < n; ++i) {
                dst[3 * i] = static_cast<uint8_t>(src[i]);
                dst[3 * i + 1] = static_cast<uint8_t>(src[i] >> 8);
                dst[3 * i + 2] = static_cast<uint8_t>(src[i] >> 16);
            }
            break;
        default:
            for (int i = 0; i < n; ++i) Store16(dst + 2 * i, Encode16(format, src[i]));
            break;
    }
}

bool ForcesOpaqueAlpha(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R8G8B8; }

QuantizeFn GetQuantizer(D3DFORMAT format) {
    // These formats lose only alpha, so they skip the encode and decode round trip.
    if (ForcesOpaqueAlpha(format)) return ForceOpaque;
    switch (format) {
        case D3DFMT_R5G6B5: return Quantize16<D3DFMT_R5G6B5>;
        case D3DFMT_X1R5G5B5: return Quantize16<D3DFMT_X1R5G5B5>;
        case D3DFMT_A1R5G5B5: return Quantize16<D3DFMT_A1R5G5B5>;
        case D3DFMT_A4R4G4B4: return Quantize16<D3DFMT_A4R4G4B4>;
        default: return nullptr;
    }
}

void EncodeDepthRow(D3DFORMAT format, const uint32_t* depth, const uint8_t* stencil, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t v = 0;
        switch (format) {
            case D3DFMT_D16:
            // The 16-bit cases continue the loop, bypassing the 4-byte store below, which would
            // overrun their 2-byte pixels.
            case D3DFMT_D16_LOCKABLE: Store16(dst + 2 * i, depth[i]); continue;
            // Stencil takes the lowest bit: depth 5 with stencil 1 is stored as 11, and decoding
            // splits it back into 5 and 1.
            case D3DFMT_D15S1: Store16(dst + 2 * i, (depth[i] << 1) | (stencil[i] & 1)); continue;
            // Depth must fit 24 bits, since the shift drops higher ones: 0x123456 with stencil
            // 0x78 becomes 0x12345678.
            case D3DFMT_D24S8: v = (depth[i] << 8) | stencil[i]; break;
            case D3DFMT_D24X4S4: v = (depth[i] << 8) | (stencil[i] & 15); break;
            case D3DFMT_D24X8: v = depth[i] << 8; break;
            default: v = depth[i]; break;
        }
        std::memcpy(dst + 4 * i, &v, 4);
    }
}

void DecodeDepthRow(D3DFORMAT format, const uint8_t* src, uint32_t* depth, uint8_t* stencil, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t v = 0;
        switch (format) {
            case D3DFMT_D16:
            case D3DFMT_D16_LOCKABLE: depth[i] = Load16(src + 2 * i); continue;
            case D3DFMT_D15S1:
                depth[i] = Load16(src + 2 * i) >> 1;
                stencil[i] = Load16(src + 2 * i) & 1;
                continue;
            default: std::memcpy(&v, src + 4 * i, 4); break;
        }
        // D32 uses the whole word for depth and, like D16, leaves the stencil row untouched.
        if (format == D3DFMT_D32) {
            depth[i] = v;
        } else {
            depth[i] = v >> 8;
            stencil[i] = static_cast<uint8_t>(v & 0xFF);
        }
    }
}

}  // namespace D3DReference
