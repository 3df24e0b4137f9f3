#pragma once
// Texture sampling on decoded ARGB levels: point and bilinear filtering, wrap, mirror and clamp
// addressing, and the level-of-detail choice between magnification, minification and the mip
// filters. All filtering is fixed-point so results are exact and repeatable.

#include <cmath>
#include <cstdint>

#include "platform/d3d/d3d8_types.h"
#include "platform/reference/spans/fast_log2.h"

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
    int widthShift = 0;  // log2 of the width rounded up, to index rows of power-of-two levels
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

// floor() for the coordinate range of a sampler, without a library call.
inline int FloorToInt(float f) {
    const int i = static_cast<int>(f);
    return i - (f < static_cast<float>(i) ? 1 : 0);
}

// Beyond this a coordinate has lost all sub-texel precision anyway.
constexpr float kMaxCoord = 1.0e6f;

// Brings a coordinate into [0, 1) for wrapping, [0, 2) for mirroring and [-1, 2] for clamping,
// so that texel indices need only a compare to be addressed.
inline float ReduceCoord(float t, DWORD mode) {
    if (!(t > -kMaxCoord && t < kMaxCoord)) return 0.0f;
    if (mode == D3DTADDRESS_CLAMP) return t < -1.0f ? -1.0f : (t > 2.0f ? 2.0f : t);
    if (mode == D3DTADDRESS_MIRROR) {
        const float half = t * 0.5f;
        return 2.0f * (half - static_cast<float>(FloorToInt(half)));
    }
    return t - static_cast<float>(FloorToInt(t));
}

// Addresses a texel index computed from a reduced coordinate (at most one period outside).
inline int AddressCoord(int i, int size, DWORD mode) {
    if (mode == D3DTADDRESS_CLAMP) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    if (mode == D3DTADDRESS_MIRROR) {
        const int period = 2 * size;
        const int m = i < 0 ? i + period : (i >= period ? i - period : i);
        return m < size ? m : period - 1 - m;
    }
    return i < 0 ? i + size : (i >= size ? i - size : i);
}

inline uint32_t SamplePoint(const Sampler& s, const SamplerLevel& l, float u, float v) {
    const int x = AddressCoord(FloorToInt(ReduceCoord(u, s.addressU) * l.fwidth), l.width, s.addressU);
    const int y = AddressCoord(FloorToInt(ReduceCoord(v, s.addressV) * l.fheight), l.height, s.addressV);
    return l.texels[y * l.width + x];
}

inline uint32_t SampleLinear(const Sampler& s, const SamplerLevel& l, float u, float v) {
    // Texel centres sit at half-integer coordinates.
    const int sx = FloorToInt(ReduceCoord(u, s.addressU) * l.fwidth * kFilterOne) - kFilterOne / 2;
    const int sy = FloorToInt(ReduceCoord(v, s.addressV) * l.fheight * kFilterOne) - kFilterOne / 2;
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

// log2 of the larger texel footprint of one pixel step along x or along y, in level-0 texels.
inline float LodOf(float dudx, float dvdx, float dudy, float dvdy) {
    const float rx = dudx * dudx + dvdx * dvdx;
    const float ry = dudy * dudy + dvdy * dvdy;
    return 0.5f * Log2Scalar(rx > ry ? rx : ry);
}

// Which level(s) and filter a level of detail selects: level0 alone, or level0 and level1
// blended by fraction (0..256) under the linear mip filter.
struct LevelChoice {
    int level0 = 0;
    int level1 = 0;
    uint32_t fraction = 0;
    DWORD filter = D3DTEXF_POINT;
};

// lod: log2 of the texel footprint on level 0, bias not yet applied.
inline LevelChoice ChooseLevels(const Sampler& s, float lod) {
    LevelChoice c;
    float lambda = lod + s.lodBias;
    if (lambda > static_cast<float>(kMaxTextureLevels)) lambda = static_cast<float>(kMaxTextureLevels);
    const int last = s.levelCount - 1;
    c.level0 = c.level1 = s.baseLevel;
    if (!(lambda > 0.0f)) {
        c.filter = s.magFilter;
        return c;
    }
    c.filter = s.minFilter;
    if (s.mipFilter == D3DTEXF_NONE) return c;
    if (s.mipFilter == D3DTEXF_POINT) {
        const int level = FloorToInt(lambda + 0.5f);
        c.level0 = c.level1 = level < s.baseLevel ? s.baseLevel : (level > last ? last : level);
        return c;
    }
    const int l0 = FloorToInt(lambda);
    const uint32_t f = static_cast<uint32_t>((lambda - static_cast<float>(l0)) * kFilterOne);
    const int l1 = l0 + 1;
    c.level0 = l0 < s.baseLevel ? s.baseLevel : (l0 > last ? last : l0);
    c.level1 = l1 < s.baseLevel ? s.baseLevel : (l1 > last ? last : l1);
    c.fraction = c.level1 == c.level0 ? 0 : f;
    return c;
}

inline uint32_t Sample(const Sampler& s, float u, float v, float lod) {
    const LevelChoice c = ChooseLevels(s, lod);
    const uint32_t c0 = SampleLevel(s, c.level0, c.filter, u, v);
    if (c.fraction == 0) return c0;
    return LerpPacked(c0, SampleLevel(s, c.level1, c.filter, u, v), c.fraction);
}

// Spare pixels at the end of span buffers, so four-pixel steps may read past the last pixel.
constexpr int kSpanPadding = 8;

}  // namespace D3DReference
