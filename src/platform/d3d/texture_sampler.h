#pragma once
// Texture sampling on decoded ARGB levels: point and bilinear filtering, wrap, mirror and clamp
// addressing, and the level-of-detail choice between magnification, minification and the mip
// filters. All filtering is fixed-point so results are exact and repeatable.

#include <cmath>
#include <cstdint>

#include "platform/d3d/d3d8_types.h"

namespace D3DReference {

constexpr int kMaxTextureLevels = 16;
constexpr int kFilterFractionBits = 8;
constexpr int kFilterOne = 1 << kFilterFractionBits;

struct SamplerLevel {
    const uint32_t* texels = nullptr;
    int width = 0;
    int height = 0;
    float fwidth = 0.0f;
    float fheight = 0.0f;
};

struct Sampler {
    SamplerLevel levels[kMaxTextureLevels];
    int levelCount = 0;
    int baseLevel = 0;  // MAXMIPLEVEL clamped to the chain
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    float lodBias = 0.0f;
    // True when the level or filter depends on the level of detail.
    bool needsLod = false;
};

// Per-lane blend of two packed ARGB colours: a + (b - a) * f / 256, f in 0..256.
inline uint32_t LerpPacked(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = kFilterOne - f;
    const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> kFilterFractionBits) & 0x00FF00FFu;
    const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) >> kFilterFractionBits) &
                        0x00FF00FFu;
    return rb | (ag << 8);
}

inline int AddressCoord(int i, int size, DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_CLAMP:
            return i < 0 ? 0 : (i >= size ? size - 1 : i);
        case D3DTADDRESS_MIRROR: {
            const int period = 2 * size;
            int m = i % period;
            if (m < 0) m += period;
            return m < size ? m : period - 1 - m;
        }
        default: {
            int m = i % size;
            return m < 0 ? m + size : m;
        }
    }
}

// Keeps a coordinate in a range where the fixed-point conversion cannot overflow; wrapping
// modes repeat anyway and clamping modes only need to know the side.
inline float ReduceCoord(float t, DWORD mode) {
    if (mode == D3DTADDRESS_CLAMP) return t < -1.0f ? -1.0f : (t > 2.0f ? 2.0f : t);
    if (mode == D3DTADDRESS_MIRROR) return t - 2.0f * std::floor(t * 0.5f);
    return t - std::floor(t);
}

inline uint32_t SamplePoint(const Sampler& s, const SamplerLevel& l, float u, float v) {
    const int x = AddressCoord(static_cast<int>(std::floor(ReduceCoord(u, s.addressU) * l.fwidth)), l.width, s.addressU);
    const int y =
        AddressCoord(static_cast<int>(std::floor(ReduceCoord(v, s.addressV) * l.fheight)), l.height, s.addressV);
    return l.texels[y * l.width + x];
}

inline uint32_t SampleLinear(const Sampler& s, const SamplerLevel& l, float u, float v) {
    // Texel centres sit at half-integer coordinates.
    const int sx = static_cast<int>(std::floor(ReduceCoord(u, s.addressU) * l.fwidth * kFilterOne)) - kFilterOne / 2;
    const int sy = static_cast<int>(std::floor(ReduceCoord(v, s.addressV) * l.fheight * kFilterOne)) - kFilterOne / 2;
    const int x0i = sx >> kFilterFractionBits, y0i = sy >> kFilterFractionBits;
    const uint32_t fx = static_cast<uint32_t>(sx & (kFilterOne - 1));
    const uint32_t fy = static_cast<uint32_t>(sy & (kFilterOne - 1));
    const int x0 = AddressCoord(x0i, l.width, s.addressU), x1 = AddressCoord(x0i + 1, l.width, s.addressU);
    const int y0 = AddressCoord(y0i, l.height, s.addressV), y1 = AddressCoord(y0i + 1, l.height, s.addressV);
    const uint32_t* r0 = l.texels + y0 * l.width;
    const uint32_t* r1 = l.texels + y1 * l.width;
    return LerpPacked(LerpPacked(r0[x0], r0[x1], fx), LerpPacked(r1[x0], r1[x1], fx), fy);
}

inline uint32_t SampleLevel(const Sampler& s, int level, DWORD filter, float u, float v) {
    const SamplerLevel& l = s.levels[level];
    return filter == D3DTEXF_POINT || filter == D3DTEXF_NONE ? SamplePoint(s, l, u, v) : SampleLinear(s, l, u, v);
}

// lod: log2 of the texel footprint on level 0, bias not yet applied.
inline uint32_t Sample(const Sampler& s, float u, float v, float lod) {
    const float lambda = lod + s.lodBias;
    const int last = s.levelCount - 1;
    if (!(lambda > 0.0f)) return SampleLevel(s, s.baseLevel, s.magFilter, u, v);
    if (s.mipFilter == D3DTEXF_NONE) return SampleLevel(s, s.baseLevel, s.minFilter, u, v);
    if (s.mipFilter == D3DTEXF_POINT) {
        int level = static_cast<int>(std::floor(lambda + 0.5f));
        level = level < s.baseLevel ? s.baseLevel : (level > last ? last : level);
        return SampleLevel(s, level, s.minFilter, u, v);
    }
    const float fl = std::floor(lambda);
    int l0 = static_cast<int>(fl);
    const uint32_t f = static_cast<uint32_t>((lambda - fl) * kFilterOne);
    int l1 = l0 + 1;
    l0 = l0 < s.baseLevel ? s.baseLevel : (l0 > last ? last : l0);
    l1 = l1 < s.baseLevel ? s.baseLevel : (l1 > last ? last : l1);
    const uint32_t c0 = SampleLevel(s, l0, s.minFilter, u, v);
    if (l1 == l0 || f == 0) return c0;
    return LerpPacked(c0, SampleLevel(s, l1, s.minFilter, u, v), f);
}

}  // namespace D3DReference
