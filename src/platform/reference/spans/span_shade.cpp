// The shading stage: one row span of a set-up triangle through depth, colours, texture, the
// stage-0 combine, specular, fog, alpha and stencil tests. The kernels are instances of one
// template, chosen once per draw from the states: perspective, texturing, the depth stage and
// the late stages (specular, fog, alpha test, stencil, depth write) are compiled out when off.
// Within the depth and late stages each state is still tested in the span loops (a test the
// same for every pixel of the draw), and the combine is chosen once per span.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(TESSALY_KERNELS_AVX2)
#include <immintrin.h>
#endif

#include "platform/reference/spans/level_of_detail.h"
#include "platform/reference/spans/level_of_detail_avx2.h"
#include "platform/reference/spans/packed_simd.h"
#include "platform/reference/spans/pixel_ops.h"
#include "platform/reference/spans/row_prefetch.h"
#include "platform/reference/spans/span_kernels.h"

TESSALY_KERNELS_BEGIN
namespace D3DReference {
namespace TESSALY_KERNEL_NS {
namespace {

// Written so that a NaN or huge value never reaches the float-to-int conversion.
inline int32_t ToChannel(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<int32_t>(v + 0.5f);
}

inline uint32_t QuantizeDepth(const PixelState& ps, float z) {
    if (!(z > 0.0f)) return 0;
    if (z >= 1.0f) return ps.depthMax;
    return static_cast<uint32_t>(static_cast<double>(z) * ps.depthScale + 0.5);
}

// The new stencil value after an operation, through the write mask and the format's bits.
inline uint8_t StencilOp(const PixelState& ps, DWORD op, uint8_t old) {
    uint32_t v = old;
    switch (op) {
        case D3DSTENCILOP_ZERO: v = 0; break;
        case D3DSTENCILOP_REPLACE: v = ps.stencilRef; break;
        case D3DSTENCILOP_INCRSAT: v = old < ps.stencilMax ? old + 1u : ps.stencilMax; break;
        case D3DSTENCILOP_DECRSAT: v = old > 0 ? old - 1u : 0u; break;
        case D3DSTENCILOP_INVERT: v = ~static_cast<uint32_t>(old); break;
        case D3DSTENCILOP_INCR: v = old + 1u; break;
        case D3DSTENCILOP_DECR: v = old - 1u; break;
        default: return old;
    }
    const uint32_t written = (old & ~ps.stencilWriteMask) | (v & ps.stencilWriteMask);
    return static_cast<uint8_t>(written & ps.stencilMax);
}

// The table fog factor of a pixel at depth z, 255 = no fog.
inline int32_t TableFog(const PixelState& ps, float z) {
    float f;
    if (ps.fogMode == D3DFOG_EXP) {
        f = std::exp(-ps.fogDensity * z);
    } else if (ps.fogMode == D3DFOG_EXP2) {
        f = std::exp(-(ps.fogDensity * z) * (ps.fogDensity * z));
    } else if (ps.fogEnd != ps.fogStart) {
        f = (ps.fogEnd - z) / (ps.fogEnd - ps.fogStart);
    } else {
        f = z < ps.fogEnd ? 1.0f : 0.0f;
    }
    f = !(f > 0.0f) ? 0.0f : (f > 1.0f ? 1.0f : f);
    return static_cast<int32_t>(f * 255.0f + 0.5f);
}

// Mixes the fog colour in by factor k (255 = no fog).
inline Rgba ApplyFogFactor(const PixelState& ps, Rgba c, int32_t k) {
    const Rgba fc = Unpack(ps.fogColor);
    c.r = Mul255(c.r, k) + Mul255(fc.r, 255 - k);
    c.g = Mul255(c.g, k) + Mul255(fc.g, 255 - k);
    c.b = Mul255(c.b, k) + Mul255(fc.b, 255 - k);
    return c;
}

inline uint32_t PackChannels(int32_t r, int32_t g, int32_t b, int32_t a) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// The offsets from the row's first pixel of four pixels from pixel `from` on, each an exact
// whole number as a float.
inline __m128 PixelOffsets(int from) {
    return _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(from), _mm_set_epi32(3, 2, 1, 0)));
}

#if defined(TESSALY_KERNELS_AVX2)
inline __m256 PixelOffsets8(int from) {
    return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(from), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
}
#endif

// Per-span working arrays, one set per thread, with room for whole steps past the end.
// The packed loops step four pixels at a time over n pixels (the AVX2 perspective loops eight),
// so they read and write up to seven pixels past a span's end: the span buffers (these, and the
// caller's src and live) carry kSpanPadding spare pixels for them.
constexpr int kPixelStep = 4;
static_assert(kSpanPadding >= kPixelStep - 1, "a four-pixel step at a span's end must stay in its padding");
// The AVX2 kernels' perspective loops step eight pixels.
constexpr int kWideStep = 8;
static_assert(kSpanPadding >= kWideStep - 1, "an eight-pixel step at a span's end must stay in its padding");

struct SpanScratch {
    std::vector<uint32_t> depth;
    std::vector<float> z;
    std::vector<float> w;
    std::vector<float> u;
    std::vector<float> v;
    std::vector<uint32_t> diffuse;
    std::vector<uint32_t> specular;
    std::vector<uint32_t> texels;
    std::vector<uint32_t> spare;
    std::vector<int32_t> fogFactors;
    std::vector<uint8_t> depthPass;
    std::vector<LevelChoice> choices;

    void Reserve(size_t n) {
        n += kSpanPadding;
        if (depth.size() >= n) return;
        depthPass.resize(n);
        depth.resize(n);
        z.resize(n);
        w.resize(n);
        u.resize(n);
        v.resize(n);
        diffuse.resize(n);
        specular.resize(n);
        texels.resize(n);
        spare.resize(n);
        fogFactors.resize(n);
        choices.resize(n);
    }
};

// Spans of a few pixels (small triangles) are cheaper pixel by pixel.
inline bool DepthTestPacked(int n) { return n >= 8; }

// The depth stage of one span, pixel by pixel: quantised depths into zq, the test's result into
// depthPass and, without the stencil test, into live. Returns the live count.
int DepthTestPerPixel(const PixelState& ps, float zRow, float dzdx, float fx0, int skip, int n,
                      const uint32_t* depthRow, uint32_t* zq, uint8_t* depthPass, uint8_t* live) {
    int alive = 0;
    for (int i = 0; i < n; ++i) {
        const float z = zRow + dzdx * (fx0 + static_cast<float>(skip + i));
        depthPass[i] = 1;
        if (ps.zTest || ps.zWrite) {
            zq[i] = QuantizeDepth(ps, z);
            if (ps.zTest && !Compare(ps.zFunc, zq[i], depthRow[i])) {
                depthPass[i] = 0;
                if (!ps.stencil) live[i] = 0;
            }
        }
        alive += live[i];
    }
    return alive;
}

// Four depth-test results (all ones where the pixel passes) of Compare(func, z, stored) on
// unsigned values, through signed compares of the values with their top bit flipped.
inline __m128i DepthCompareLanes(DWORD func, __m128i z, __m128i stored) {
    const __m128i all = _mm_set1_epi32(-1), top = _mm_set1_epi32(static_cast<int>(0x80000000u));
    z = _mm_xor_si128(z, top);
    stored = _mm_xor_si128(stored, top);
    switch (func) {
        case D3DCMP_NEVER: return _mm_setzero_si128();
        case D3DCMP_LESS: return _mm_cmplt_epi32(z, stored);
        case D3DCMP_EQUAL: return _mm_cmpeq_epi32(z, stored);
        case D3DCMP_LESSEQUAL: return _mm_xor_si128(_mm_cmpgt_epi32(z, stored), all);
        case D3DCMP_GREATER: return _mm_cmpgt_epi32(z, stored);
        case D3DCMP_NOTEQUAL: return _mm_xor_si128(_mm_cmpeq_epi32(z, stored), all);
        case D3DCMP_GREATEREQUAL: return _mm_xor_si128(_mm_cmplt_epi32(z, stored), all);
        default: return all;
    }
}

// Two depths (the low lanes of z) quantised as QuantizeDepth does, in double precision, for
// any format up to 32 bits: the product is shifted down by 2^31 into int32's range, floored
// there (truncation corrected for negatives) and shifted back.
inline __m128i QuantizeDepthPair(__m128 z, __m128d scale, __m128i max) {
    const __m128d bias = _mm_set1_pd(2147483648.0);
    const __m128d q = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(z), scale), _mm_set1_pd(0.5)), bias);
    __m128i t = _mm_cvttpd_epi32(q);  // the low two lanes
    const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(t), q);
    t = _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(2, 0, 2, 0)));  // -1 where above
    const __m128i quantized = _mm_xor_si128(t, _mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 positive = _mm_cmpgt_ps(z, _mm_setzero_ps());  // false for NaN
    const __m128 full = _mm_cmpge_ps(z, _mm_set1_ps(1.0f));
    const __m128i v = _mm_and_si128(_mm_castps_si128(positive), quantized);
    return _mm_or_si128(_mm_andnot_si128(_mm_castps_si128(full), v), _mm_and_si128(_mm_castps_si128(full), max));
}

#if defined(TESSALY_KERNELS_AVX2)
// Four depths quantised as QuantizeDepthPair does, in one register of doubles.
inline __m128i QuantizeDepthQuad(__m128 z, __m256d scale, __m128i max) {
    const __m256d bias = _mm256_set1_pd(2147483648.0);
    const __m256d q =
        _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(z), scale), _mm256_set1_pd(0.5)), bias);
    __m128i t = _mm256_cvttpd_epi32(q);
    const __m256d above = _mm256_cmp_pd(_mm256_cvtepi32_pd(t), q, _CMP_GT_OQ);
    const __m128 halves = _mm_shuffle_ps(_mm_castpd_ps(_mm256_castpd256_pd128(above)),
                                         _mm_castpd_ps(_mm256_extractf128_pd(above, 1)), _MM_SHUFFLE(2, 0, 2, 0));
    t = _mm_add_epi32(t, _mm_castps_si128(halves));  // -1 where above
    const __m128i quantized = _mm_xor_si128(t, _mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 positive = _mm_cmpgt_ps(z, _mm_setzero_ps());  // false for NaN
    const __m128 full = _mm_cmpge_ps(z, _mm_set1_ps(1.0f));
    const __m128i v = _mm_and_si128(_mm_castps_si128(positive), quantized);
    return _mm_or_si128(_mm_andnot_si128(_mm_castps_si128(full), v), _mm_and_si128(_mm_castps_si128(full), max));
}
#endif

// One byte per lane (0 or 1) of a four-bit test result, lane 0 in the lowest byte.
constexpr uint32_t kLaneBytes[16] = {0x00000000u, 0x00000001u, 0x00000100u, 0x00000101u, 0x00010000u, 0x00010001u,
                                     0x00010100u, 0x00010101u, 0x01000000u, 0x01000001u, 0x01000100u, 0x01000101u,
                                     0x01010000u, 0x01010001u, 0x01010100u, 0x01010101u};

// The depth stage of DepthTestPerPixel, four pixels at a time. The scratch arrays have room for
// the span's padding (lanes past n are computed and left unused); the stored row has not.
int DepthTestSpan(const PixelState& ps, float zRow, float dzdx, float fx0, int skip, int n, const uint32_t* depthRow,
                  uint32_t* zq, uint8_t* depthPass, uint8_t* live) {
    if (!ps.zTest && !ps.zWrite) {
        std::fill(depthPass, depthPass + n, uint8_t{1});
        return n;
    }
    const __m128 row = _mm_set1_ps(zRow), step = _mm_set1_ps(dzdx), base = _mm_set1_ps(fx0);
    const __m128i max = _mm_set1_epi32(static_cast<int>(ps.depthMax));
#if defined(TESSALY_KERNELS_AVX2)
    const __m256d scale = _mm256_set1_pd(ps.depthScale);
#else
    const __m128d scale = _mm_set1_pd(ps.depthScale);
#endif
    for (int i = 0; i < n; i += 4) {
        const __m128 offsets = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(skip + i), _mm_set_epi32(3, 2, 1, 0)));
        const __m128 z = _mm_add_ps(row, _mm_mul_ps(step, _mm_add_ps(base, offsets)));
#if defined(TESSALY_KERNELS_AVX2)
        StorePixels(zq + i, QuantizeDepthQuad(z, scale, max));
#else
        const __m128i low = QuantizeDepthPair(z, scale, max);
        const __m128i high = QuantizeDepthPair(_mm_movehl_ps(z, z), scale, max);
        StorePixels(zq + i, _mm_unpacklo_epi64(low, high));
#endif
    }
    if (!ps.zTest) {
        std::fill(depthPass, depthPass + n, uint8_t{1});
        return n;
    }
    int alive = 0;
    for (int i = 0; i < n; i += 4) {
        const int m = n - i < 4 ? n - i : 4;
        alignas(16) uint32_t tail[4] = {0, 0, 0, 0};
        if (m < 4) std::copy(depthRow + i, depthRow + i + m, tail);
        const __m128i stored = m < 4 ? LoadPixels(tail) : LoadPixels(depthRow + i);
        const __m128i pass = DepthCompareLanes(ps.zFunc, LoadPixels(zq + i), stored);
        const int bits = _mm_movemask_ps(_mm_castsi128_ps(pass)) & ((1 << m) - 1);
        // live is all ones on entry: without the stencil test it becomes the result.
        std::memcpy(depthPass + i, &kLaneBytes[bits], static_cast<size_t>(m));
        if (!ps.stencil) std::memcpy(live + i, &kLaneBytes[bits], static_cast<size_t>(m));
        alive += ps.stencil ? m : __builtin_popcount(static_cast<unsigned>(bits));
    }
    return alive;
}

// Table fog factors (TableFog) of a span: linear fog four pixels at a time, the exponential
// modes pixel by pixel through the library's exp.
void TableFogFactors(const PixelState& ps, float zRow, float dzdx, float fx0, int skip, int n, int32_t* out) {
    if (ps.fogMode == D3DFOG_EXP || ps.fogMode == D3DFOG_EXP2 || ps.fogEnd == ps.fogStart) {
        for (int i = 0; i < n; ++i) out[i] = TableFog(ps, zRow + dzdx * (fx0 + static_cast<float>(skip + i)));
        return;
    }
    const __m128 row = _mm_set1_ps(zRow), step = _mm_set1_ps(dzdx), base = _mm_set1_ps(fx0);
    const __m128 end = _mm_set1_ps(ps.fogEnd), range = _mm_set1_ps(ps.fogEnd - ps.fogStart);
    for (int i = 0; i < n; i += 4) {
        const __m128 offsets = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(skip + i), _mm_set_epi32(3, 2, 1, 0)));
        const __m128 z = _mm_add_ps(row, _mm_mul_ps(step, _mm_add_ps(base, offsets)));
        __m128 f = _mm_div_ps(_mm_sub_ps(end, z), range);
        f = _mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(1.0f));  // NaN reads 0, as in TableFog
        const __m128i k = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), k);
    }
}

// Vertex fog factors of a span: the interpolated factor through ToChannel, four at a time.
template <bool kPersp>
void VertexFogFactors(float rowFog, float dfdx, float fx0, int skip, int n, const float* ws, int32_t* out) {
    const __m128 row = _mm_set1_ps(rowFog), step = _mm_set1_ps(dfdx), base = _mm_set1_ps(fx0);
    for (int i = 0; i < n; i += 4) {
        const __m128 offsets = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(skip + i), _mm_set_epi32(3, 2, 1, 0)));
        __m128 f = _mm_add_ps(row, _mm_mul_ps(step, _mm_add_ps(base, offsets)));
        if constexpr (kPersp) f = _mm_mul_ps(f, _mm_loadu_ps(ws + i));
        f = _mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(255.0f));
        const __m128i k = _mm_cvttps_epi32(_mm_add_ps(f, _mm_set1_ps(0.5f)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), k);
    }
}

// Mixes the fog colour into a span by each pixel's factor (ApplyFogFactor); alpha is kept.
void FogSpan(uint32_t fogColor, int n, const int32_t* factors, uint32_t* src) {
    const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i fog = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(fogColor)), z);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int i = 0; i < n; i += 4) {
        const __m128i c = LoadPixels(src + i);
        __m128i klo, khi;
        SpreadWeights(factors + i, klo, khi);
        const __m128i lo = _mm_add_epi16(Mul255Lanes(_mm_unpacklo_epi8(c, z), klo),
                                         Mul255Lanes(fog, _mm_sub_epi16(full, klo)));
        const __m128i hi = _mm_add_epi16(Mul255Lanes(_mm_unpackhi_epi8(c, z), khi),
                                         Mul255Lanes(fog, _mm_sub_epi16(full, khi)));
        const __m128i mixed = _mm_packus_epi16(lo, hi);
        StorePixels(src + i, _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, c)));
    }
}

// One argument of a packed operation: a span of colours, or one colour for the whole span.
struct PackedArg {
    const uint32_t* span = nullptr;
    uint32_t constant = 0;
};

PackedArg PackedArgOf(DWORD arg, const PixelState& ps, const uint32_t* diffuse, const uint32_t* specular,
                      const uint32_t* texels) {
    PackedArg a;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
        case D3DTA_CURRENT: a.span = diffuse; break;
        case D3DTA_TEXTURE: a.span = texels; break;
        case D3DTA_SPECULAR: a.span = specular; break;
        case D3DTA_TFACTOR: a.constant = ps.textureFactor; break;
        default: break;  // TEMP starts cleared
    }
    if (arg & D3DTA_COMPLEMENT) a.constant = ~a.constant;  // applied to spans as they are read
    return a;
}

template <bool kComplement>
inline __m128i LoadArg(const PackedArg& a, int i) {
    if (!a.span) return _mm_set1_epi32(static_cast<int>(a.constant));
    const __m128i v = LoadPixels(a.span + i);
    return kComplement ? _mm_xor_si128(v, _mm_set1_epi32(-1)) : v;
}

// out = op(a, b) over n pixels (rounded up to whole steps of four): every channel, as
// ApplyOp computes it for the operations PackedCombinable admits.
template <bool kComplementA, bool kComplementB>
void PackedOpSpan(DWORD op, const PackedArg& a, const PackedArg& b, int n, uint32_t* out) {
    switch (op) {
        case D3DTOP_SELECTARG1:
            for (int i = 0; i < n; i += 4) StorePixels(out + i, LoadArg<kComplementA>(a, i));
            return;
        case D3DTOP_SELECTARG2:
            for (int i = 0; i < n; i += 4) StorePixels(out + i, LoadArg<kComplementB>(b, i));
            return;
        case D3DTOP_MODULATE:
            for (int i = 0; i < n; i += 4) {
                StorePixels(out + i, ModulatePixels(LoadArg<kComplementA>(a, i), LoadArg<kComplementB>(b, i)));
            }
            return;
        case D3DTOP_ADD:
            for (int i = 0; i < n; i += 4) {
                StorePixels(out + i, _mm_adds_epu8(LoadArg<kComplementA>(a, i), LoadArg<kComplementB>(b, i)));
            }
            return;
        default:  // D3DTOP_SUBTRACT
            for (int i = 0; i < n; i += 4) {
                StorePixels(out + i, _mm_subs_epu8(LoadArg<kComplementA>(a, i), LoadArg<kComplementB>(b, i)));
            }
            return;
    }
}

void PackedOp(DWORD op, DWORD arg1, DWORD arg2, const PixelState& ps, const uint32_t* diffuse,
              const uint32_t* specular, const uint32_t* texels, int n, uint32_t* out) {
    const PackedArg a = PackedArgOf(arg1, ps, diffuse, specular, texels);
    const PackedArg b = PackedArgOf(arg2, ps, diffuse, specular, texels);
    const bool ca = (arg1 & D3DTA_COMPLEMENT) != 0 && a.span, cb = (arg2 & D3DTA_COMPLEMENT) != 0 && b.span;
    if (ca) {
        cb ? PackedOpSpan<true, true>(op, a, b, n, out) : PackedOpSpan<true, false>(op, a, b, n, out);
    } else {
        cb ? PackedOpSpan<false, true>(op, a, b, n, out) : PackedOpSpan<false, false>(op, a, b, n, out);
    }
}

// Whether the stage-0 loop may read the specular colours.
inline bool CombineReadsSpecular(const PixelState& ps) {
    return ps.combine == CombineMode::kGeneric || ps.combine == CombineMode::kPacked;
}

// Texture stage 0 over a span: the common operations four pixels at a time, the rest per pixel.
// `spare` has room for n + kSpanPadding pixels.
void CombineSpan(const PixelState& ps, int n, const uint32_t* diffuse, const uint32_t* specular,
                 const uint32_t* texels, const uint8_t* live, uint32_t* spare, uint32_t* out) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    switch (ps.combine) {
        case CombineMode::kDiffuse:
            std::copy(diffuse, diffuse + n, out);
            return;
        case CombineMode::kTexture:
            std::copy(texels, texels + n, out);
            return;
        case CombineMode::kModulate:
            for (int i = 0; i < n; i += 4) {
                StorePixels(out + i, ModulatePixels(LoadPixels(texels + i), LoadPixels(diffuse + i)));
            }
            return;
        case CombineMode::kModulateTextureAlpha:
            for (int i = 0; i < n; i += 4) {
                const __m128i t = LoadPixels(texels + i);
                const __m128i m = ModulatePixels(t, LoadPixels(diffuse + i));
                StorePixels(out + i, _mm_or_si128(_mm_andnot_si128(alpha, m), _mm_and_si128(alpha, t)));
            }
            return;
        case CombineMode::kModulateDiffuseAlpha:
            for (int i = 0; i < n; i += 4) {
                const __m128i d = LoadPixels(diffuse + i);
                const __m128i m = ModulatePixels(LoadPixels(texels + i), d);
                StorePixels(out + i, _mm_or_si128(_mm_andnot_si128(alpha, m), _mm_and_si128(alpha, d)));
            }
            return;
        case CombineMode::kPacked: {
            PackedOp(ps.colorOp, ps.colorArg1, ps.colorArg2, ps, diffuse, specular, texels, n, out);
            const uint32_t* alphaFrom = diffuse;  // a disabled alpha operation keeps the diffuse alpha
            if (ps.alphaOp != D3DTOP_DISABLE) {
                PackedOp(ps.alphaOp, ps.alphaArg1, ps.alphaArg2, ps, diffuse, specular, texels, n, spare);
                alphaFrom = spare;
            }
            for (int i = 0; i < n; i += 4) {
                const __m128i c = LoadPixels(out + i), a = LoadPixels(alphaFrom + i);
                StorePixels(out + i, _mm_or_si128(_mm_andnot_si128(alpha, c), _mm_and_si128(alpha, a)));
            }
            return;
        }
        case CombineMode::kGeneric:
            break;
    }
    const Rgba factor = Unpack(ps.textureFactor);
    for (int i = 0; i < n; ++i) {
        if (!live[i]) continue;
        StageInputs in;
        in.diffuse = Unpack(diffuse[i]);
        in.specular = Unpack(specular[i]);
        in.texture = Unpack(texels[i]);
        in.factor = factor;
        out[i] = CombineStage0(ps.colorOp, ps.colorArg1, ps.colorArg2, ps.alphaOp, ps.alphaArg1, ps.alphaArg2, in);
    }
}

// Level of detail per 2 x 2 quad, as hardware computes it: from the differences of the
// texture coordinates between the quad's top-left pixel and its right and lower neighbours,
// whether or not those pixels are covered. Both rows of a quad compute the same values; four
// quads at a time in vector registers, the same float operations in the same order as one.
void ChooseQuadLevels(const Sampler& s, const TriangleSetup& t, int y, int xl, int n, LevelChoice* out) {
    const __m128 tw = _mm_set1_ps(s.levels[0].fwidth), th = _mm_set1_ps(s.levels[0].fheight);
    const __m128 refX = _mm_set1_ps(t.refX);
    const __m128 q0 = _mm_set1_ps(t.q0), dqdx = _mm_set1_ps(t.dqdx), dqdy = _mm_set1_ps(t.dqdy);
    const __m128 u0 = _mm_set1_ps(t.a0[kAttrU]), dudx = _mm_set1_ps(t.dadx[kAttrU]), dudy = _mm_set1_ps(t.dady[kAttrU]);
    const __m128 v0 = _mm_set1_ps(t.a0[kAttrV]), dvdx = _mm_set1_ps(t.dadx[kAttrV]), dvdy = _mm_set1_ps(t.dady[kAttrV]);
    const __m128 one = _mm_set1_ps(1.0f);
    const int qy = y & ~1;
    auto at = [&](__m128 fx, float rowY, __m128& u, __m128& v) {
        const __m128 fy = _mm_set1_ps(static_cast<float>(rowY) - t.refY);
        const __m128 w = _mm_div_ps(one, _mm_add_ps(_mm_add_ps(q0, _mm_mul_ps(dqdx, fx)), _mm_mul_ps(dqdy, fy)));
        u = _mm_mul_ps(_mm_add_ps(_mm_add_ps(u0, _mm_mul_ps(dudx, fx)), _mm_mul_ps(dudy, fy)), w);
        v = _mm_mul_ps(_mm_add_ps(_mm_add_ps(v0, _mm_mul_ps(dvdx, fx)), _mm_mul_ps(dvdy, fy)), w);
    };
    const int first = xl & ~1, end = xl + n;
    int x = first;
#if defined(TESSALY_KERNELS_AVX2)
    // Eight quads at a time, the same operations per lane; on short spans the unused lanes
    // cost less than the four-lane loop's per-quad stores.
    {
        const __m256 tw8 = _mm256_set1_ps(s.levels[0].fwidth), th8 = _mm256_set1_ps(s.levels[0].fheight);
        const __m256 refX8 = _mm256_set1_ps(t.refX);
        const __m256 q08 = _mm256_set1_ps(t.q0), dqdx8 = _mm256_set1_ps(t.dqdx), dqdy8 = _mm256_set1_ps(t.dqdy);
        const __m256 u08 = _mm256_set1_ps(t.a0[kAttrU]), dudx8 = _mm256_set1_ps(t.dadx[kAttrU]);
        const __m256 dudy8 = _mm256_set1_ps(t.dady[kAttrU]);
        const __m256 v08 = _mm256_set1_ps(t.a0[kAttrV]), dvdx8 = _mm256_set1_ps(t.dadx[kAttrV]);
        const __m256 dvdy8 = _mm256_set1_ps(t.dady[kAttrV]);
        const __m256 one8 = _mm256_set1_ps(1.0f);
        const __m256 fyTop = _mm256_set1_ps(static_cast<float>(qy) - t.refY);
        const __m256 fyBottom = _mm256_set1_ps(static_cast<float>(qy + 1) - t.refY);
        auto at8 = [&](__m256 fx, __m256 fy, __m256& u, __m256& v) {
            const __m256 w = _mm256_div_ps(
                one8, _mm256_add_ps(_mm256_add_ps(q08, _mm256_mul_ps(dqdx8, fx)), _mm256_mul_ps(dqdy8, fy)));
            u = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(u08, _mm256_mul_ps(dudx8, fx)), _mm256_mul_ps(dudy8, fy)), w);
            v = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(v08, _mm256_mul_ps(dvdx8, fx)), _mm256_mul_ps(dvdy8, fy)), w);
        };
        const __m256 steps = _mm256_set_ps(14.0f, 12.0f, 10.0f, 8.0f, 6.0f, 4.0f, 2.0f, 0.0f);
        for (; x < end; x += 16) {
            // x + 14 stays far below 2^24, so the sums are the exact whole numbers of the
            // four-lane loop's conversions.
            const __m256 px = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(x)), steps);
            const __m256 fx = _mm256_sub_ps(px, refX8);
            const __m256 fx1 = _mm256_sub_ps(_mm256_add_ps(px, one8), refX8);
            __m256 u00, v00, u10, v10, u01, v01;
            at8(fx, fyTop, u00, v00);
            at8(fx1, fyTop, u10, v10);
            at8(fx, fyBottom, u01, v01);
            const __m256 ax = _mm256_mul_ps(_mm256_sub_ps(u10, u00), tw8);
            const __m256 bx = _mm256_mul_ps(_mm256_sub_ps(v10, v00), th8);
            const __m256 ay = _mm256_mul_ps(_mm256_sub_ps(u01, u00), tw8);
            const __m256 by = _mm256_mul_ps(_mm256_sub_ps(v01, v00), th8);
            const __m256 rx = _mm256_add_ps(_mm256_mul_ps(ax, ax), _mm256_mul_ps(bx, bx));
            const __m256 ry = _mm256_add_ps(_mm256_mul_ps(ay, ay), _mm256_mul_ps(by, by));
            const __m256 lod = _mm256_mul_ps(_mm256_set1_ps(0.5f), Log2Lanes8(_mm256_max_ps(rx, ry)));
            alignas(32) LevelChoice pixels[16];
            ChooseQuadPixels8(s, lod, pixels);
            const int from = std::max(x, xl), to = std::min(x + 16, end);
            std::copy(pixels + (from - x), pixels + (to - x), out + (from - xl));
        }
    }
#endif
    for (; x < end; x += 8) {
        const __m128 px = _mm_set_ps(static_cast<float>(x + 6), static_cast<float>(x + 4), static_cast<float>(x + 2),
                                     static_cast<float>(x));
        const __m128 fx = _mm_sub_ps(px, refX);
        const __m128 fx1 = _mm_sub_ps(_mm_add_ps(px, one), refX);
        __m128 u00, v00, u10, v10, u01, v01;
        at(fx, static_cast<float>(qy), u00, v00);
        at(fx1, static_cast<float>(qy), u10, v10);
        at(fx, static_cast<float>(qy + 1), u01, v01);
        const __m128 ax = _mm_mul_ps(_mm_sub_ps(u10, u00), tw), bx = _mm_mul_ps(_mm_sub_ps(v10, v00), th);
        const __m128 ay = _mm_mul_ps(_mm_sub_ps(u01, u00), tw), by = _mm_mul_ps(_mm_sub_ps(v01, v00), th);
        const __m128 rx = _mm_add_ps(_mm_mul_ps(ax, ax), _mm_mul_ps(bx, bx));
        const __m128 ry = _mm_add_ps(_mm_mul_ps(ay, ay), _mm_mul_ps(by, by));
        // max: rx when rx > ry, else ry (NaN included), as LodOf picks.
        const __m128 lod = _mm_mul_ps(_mm_set1_ps(0.5f), Log2Lanes(_mm_max_ps(rx, ry)));
        LevelChoice c[4];
        ChooseLevelsLanes(s, lod, c);
        for (int k = 0; k < 4; ++k) {
            const int qx = x + 2 * k;
            if (qx >= end) break;
            if (qx >= xl) out[qx - xl] = c[k];
            if (qx + 1 < end) out[qx + 1 - xl] = c[k];
        }
    }
}

// The level choices of the upper row of a quad row, kept for the lower row: both compute the
// same values, so the lower row of the same triangle copies them when its pixels were covered.
struct QuadRowCache {
    uint64_t drawId = 0;
    const TriangleSetup* triangle = nullptr;
    int quadY = -1;
    int x0 = 0;
    int count = 0;
    std::vector<LevelChoice> choices;
};

// Triangles whose bounding box is at most this many rows by this many columns get the level
// choices of every quad of the box at their first span, in one batch: a small triangle's rows
// are a few pixels each, and choosing them row by row waits on one divide chain after another.
constexpr int kSmallTriangleRows = 16;
constexpr int kSmallTriangleColumns = 32;

// The choices of one small triangle's quads: quad rows from quadY0, pixel columns from x0.
struct TriangleLevelCache {
    uint64_t drawId = 0;
    const TriangleSetup* triangle = nullptr;
    int quadY0 = 0;
    int quadRows = 0;
    int x0 = 0;
    int width = 0;
    LevelChoice choices[(kSmallTriangleRows / 2 + 1) * kSmallTriangleColumns];
};

bool IsSmallTriangle(const TriangleSetup& t) {
    return t.yMax - t.yMin < kSmallTriangleRows && t.xMax - t.xMin < kSmallTriangleColumns;
}

// Copies the choices of pixels xl..xl + n - 1 of row y of a small triangle, computing the
// triangle's whole box first when the cache holds another one. Each pixel's choice depends
// only on its quad and the triangle, so this gives what the row-by-row choice gives.
bool SmallTriangleLevels(const PixelState& ps, const TriangleSetup& t, int y, int xl, int n, LevelChoice* out) {
    thread_local TriangleLevelCache cache;
    if (cache.drawId != ps.drawId || cache.triangle != &t) {
        cache.drawId = ps.drawId;
        cache.triangle = &t;
        cache.quadY0 = t.yMin & ~1;
        cache.quadRows = ((t.yMax & ~1) - cache.quadY0) / 2 + 1;
        cache.x0 = t.xMin;
        cache.width = t.xMax - t.xMin + 1;
        for (int r = 0; r < cache.quadRows; ++r) {
            ChooseQuadLevels(ps.sampler, t, cache.quadY0 + 2 * r, cache.x0, cache.width,
                             cache.choices + static_cast<size_t>(r) * kSmallTriangleColumns);
        }
    }
    const int r = ((y & ~1) - cache.quadY0) / 2;
    if (y < cache.quadY0 || r >= cache.quadRows || xl < cache.x0 || xl + n > cache.x0 + cache.width) return false;
    std::copy_n(cache.choices + static_cast<size_t>(r) * kSmallTriangleColumns + (xl - cache.x0), n, out);
    return true;
}

void QuadLevels(const PixelState& ps, const TriangleSetup& t, int y, int xl, int n, LevelChoice* out) {
    if (ps.batchSmallTriangles && IsSmallTriangle(t) && SmallTriangleLevels(ps, t, y, xl, n, out)) return;
    thread_local QuadRowCache cache;
    const int quadY = y & ~1;
    if (cache.drawId == ps.drawId && cache.triangle == &t && cache.quadY == quadY && xl >= cache.x0 &&
        xl + n <= cache.x0 + cache.count) {
        std::copy_n(cache.choices.begin() + (xl - cache.x0), n, out);
        return;
    }
    ChooseQuadLevels(ps.sampler, t, y, xl, n, out);
    if ((y & 1) != 0) return;
    cache.drawId = ps.drawId;
    cache.triangle = &t;
    cache.quadY = quadY;
    cache.x0 = xl;
    cache.count = n;
    if (cache.choices.size() < static_cast<size_t>(n)) cache.choices.resize(static_cast<size_t>(n));
    std::copy_n(out, n, cache.choices.begin());
}

// One row span. kPersp: perspective-correct attributes (else affine); kTex: a texture is
// sampled; kDepth: depth or stencil testing; kLate: any of specular, fog, alpha test, stencil
// or depth write, the stages after the combine.
template <bool kPersp, bool kTex, bool kDepth, bool kLate>
int ShadeSpan(const PixelState& ps, const TriangleSetup& t, const RowSpan& span, uint32_t* src, uint8_t* live) {
    const int y = span.y, xl = span.xl;
    const int n = span.xr - xl + 1;
    if (n <= 0) return 0;
    thread_local SpanScratch scratch;
    scratch.Reserve(static_cast<size_t>(n));
    assert(scratch.spare.size() >= static_cast<size_t>(n) + kSpanPadding && "the scratch holds the span's padding");
    const float fy = static_cast<float>(y) - t.refY;
    // Pixel xl + i sits at fx0 + (skip + i) from the reference point, the same float sum
    // whichever tile draws it.
    const float fx0 = static_cast<float>(span.xs) - t.refX;
    const int skip = xl - span.xs;
    const float zRow = t.z0 + t.dzdy * fy;
    const float qRow = t.q0 + t.dqdy * fy;
    float row[kAttrCount];
    for (int k = 0; k < kAttrCount; ++k) row[k] = t.a0[k] + t.dady[k] * fy;
    uint32_t* depthRow = ps.depth ? ps.depth + static_cast<size_t>(y) * ps.depthPitch + xl : nullptr;
    uint32_t* zq = scratch.depth.data();
    float* ws = scratch.w.data();

    // Depth. With the stencil test on, a failing pixel still updates the stencil after the alpha
    // test, so the depth result is kept for the last stage instead of ending the pixel here.
    uint8_t* depthPass = scratch.depthPass.data();
    int alive = n;
    std::fill(live, live + n, uint8_t{1});
    if constexpr (kDepth) {
        if (depthRow && y + 1 < ps.y1) PrefetchRow(depthRow + ps.depthPitch, n);
        alive = DepthTestPacked(n)
                    ? DepthTestSpan(ps, zRow, t.dzdx, fx0, skip, n, depthRow, zq, depthPass, live)
                    : DepthTestPerPixel(ps, zRow, t.dzdx, fx0, skip, n, depthRow, zq, depthPass, live);
        if (alive == 0) return 0;
    }
    if constexpr (kPersp) {
        // Plane steps in locals: the stores into the scratch arrays could alias them otherwise,
        // which keeps these loops from being vectorised.
        // A register of pixels a step, into the padding: short spans (small triangles) would
        // otherwise take a division each in a vectorised loop's scalar tail.
#if defined(TESSALY_KERNELS_AVX2)
        const __m256 q = _mm256_set1_ps(qRow), dqdx = _mm256_set1_ps(t.dqdx), base = _mm256_set1_ps(fx0);
        for (int i = 0; i < n; i += kWideStep) {
            const __m256 fx = _mm256_add_ps(base, PixelOffsets8(skip + i));
            _mm256_storeu_ps(ws + i, _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_add_ps(q, _mm256_mul_ps(dqdx, fx))));
        }
#else
        const __m128 q = _mm_set1_ps(qRow), dqdx = _mm_set1_ps(t.dqdx), base = _mm_set1_ps(fx0);
        for (int i = 0; i < n; i += kPixelStep) {
            const __m128 fx = _mm_add_ps(base, PixelOffsets(skip + i));
            _mm_storeu_ps(ws + i, _mm_div_ps(_mm_set1_ps(1.0f), _mm_add_ps(q, _mm_mul_ps(dqdx, fx))));
        }
#endif
    }

    // Colours.
    uint32_t* diffuse = scratch.diffuse.data();
    uint32_t* specular = scratch.specular.data();
    if (ps.flat || t.constantColors) {
        const uint32_t d = PackChannels(ToChannel(t.a0[kAttrDiffuseR]), ToChannel(t.a0[kAttrDiffuseG]),
                                        ToChannel(t.a0[kAttrDiffuseB]), ToChannel(t.a0[kAttrDiffuseA]));
        const uint32_t s = PackChannels(ToChannel(t.a0[kAttrSpecularR]), ToChannel(t.a0[kAttrSpecularG]),
                                        ToChannel(t.a0[kAttrSpecularB]), 0);
        std::fill(diffuse, diffuse + n, d);
        if (ps.specular || CombineReadsSpecular(ps)) std::fill(specular, specular + n, s);
    } else {
        // The four diffuse channels of a pixel in one register, the same operations as ToChannel.
        const __m128 base = _mm_loadu_ps(&row[kAttrDiffuseR]), step = _mm_loadu_ps(&t.dadx[kAttrDiffuseR]);
        const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
        for (int i = 0; i < n; ++i) {
            const __m128 fx = _mm_set1_ps(fx0 + static_cast<float>(skip + i));
            __m128 c = _mm_add_ps(base, _mm_mul_ps(step, fx));
            if constexpr (kPersp) c = _mm_mul_ps(c, _mm_set1_ps(ws[i]));
            // max(c, 0) is 0 for NaN, like ToChannel; then at most 255, rounded to nearest.
            const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_max_ps(c, zero), top), half));
            const __m128i bgra = _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 0, 1, 2));
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(bgra, bgra), _mm_setzero_si128());
            diffuse[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        }
        if (ps.specular) {
            for (int i = 0; i < n; ++i) {
                const float fx = fx0 + static_cast<float>(skip + i);
                const float w = kPersp ? ws[i] : 1.0f;
                specular[i] = PackChannels(ToChannel((row[kAttrSpecularR] + t.dadx[kAttrSpecularR] * fx) * w),
                                           ToChannel((row[kAttrSpecularG] + t.dadx[kAttrSpecularG] * fx) * w),
                                           ToChannel((row[kAttrSpecularB] + t.dadx[kAttrSpecularB] * fx) * w), 0);
            }
        } else if (CombineReadsSpecular(ps)) {
            std::fill(specular, specular + n, 0u);
        }
    }

    // Texture: affine spans step their coordinates with a level choice fixed per triangle;
    // perspective spans choose levels per 2 x 2 quad when the level or filter depends on it.
    uint32_t* texels = scratch.texels.data();
    if constexpr (!kTex) {
        // No texture bound reads as opaque white, so a textured operation draws untextured.
        std::fill(texels, texels + n, 0xFFFFFFFFu);
    } else if constexpr (!kPersp) {
        SampleAffineSpan(ps.sampler, ChooseLevels(ps.sampler, t.lod), row[kAttrU] + t.dadx[kAttrU] * fx0,
                         t.dadx[kAttrU], row[kAttrV] + t.dadx[kAttrV] * fx0, t.dadx[kAttrV],
                         span.xe - span.xs + 1, skip, n, texels);
    } else {
        float* us = scratch.u.data();
        float* vs = scratch.v.data();
#if defined(TESSALY_KERNELS_AVX2)
        const __m256 uRow = _mm256_set1_ps(row[kAttrU]), vRow = _mm256_set1_ps(row[kAttrV]);
        const __m256 dudx = _mm256_set1_ps(t.dadx[kAttrU]), dvdx = _mm256_set1_ps(t.dadx[kAttrV]);
        const __m256 base = _mm256_set1_ps(fx0);
        for (int i = 0; i < n; i += kWideStep) {
            const __m256 fx = _mm256_add_ps(base, PixelOffsets8(skip + i));
            const __m256 w = _mm256_loadu_ps(ws + i);
            _mm256_storeu_ps(us + i, _mm256_mul_ps(_mm256_add_ps(uRow, _mm256_mul_ps(dudx, fx)), w));
            _mm256_storeu_ps(vs + i, _mm256_mul_ps(_mm256_add_ps(vRow, _mm256_mul_ps(dvdx, fx)), w));
        }
#else
        const __m128 uRow = _mm_set1_ps(row[kAttrU]), vRow = _mm_set1_ps(row[kAttrV]);
        const __m128 dudx = _mm_set1_ps(t.dadx[kAttrU]), dvdx = _mm_set1_ps(t.dadx[kAttrV]), base = _mm_set1_ps(fx0);
        for (int i = 0; i < n; i += kPixelStep) {
            const __m128 fx = _mm_add_ps(base, PixelOffsets(skip + i));
            const __m128 w = _mm_loadu_ps(ws + i);
            _mm_storeu_ps(us + i, _mm_mul_ps(_mm_add_ps(uRow, _mm_mul_ps(dudx, fx)), w));
            _mm_storeu_ps(vs + i, _mm_mul_ps(_mm_add_ps(vRow, _mm_mul_ps(dvdx, fx)), w));
        }
#endif
        LevelChoice* choices = scratch.choices.data();
        if (ps.sampler.needsLod) {
            QuadLevels(ps, t, y, xl, n, choices);
        } else {
            std::fill(choices, choices + n, ChooseLevels(ps.sampler, 0.0f));
        }
        SampleSpanAt(ps.sampler, choices, n, us, vs, texels);
    }

    CombineSpan(ps, n, diffuse, specular, texels, live, scratch.spare.data(), src);

    // Specular, fog, alpha test, stencil, depth write.
    if constexpr (kLate) {
        if (!ps.stencil) {
            // Specular and fog four pixels at a time, then the alpha test (by table) and depth write;
            // the stencil test needs the per-pixel order below.
            if (ps.specular) {
                for (int i = 0; i < n; i += 4) {
                    StorePixels(src + i, _mm_adds_epu8(LoadPixels(src + i), LoadPixels(specular + i)));
                }
            }
            if (ps.fog || ps.vertexFog) {
                int32_t* factors = scratch.fogFactors.data();
                if (ps.vertexFog) {
                    VertexFogFactors<kPersp>(row[kAttrFog], t.dadx[kAttrFog], fx0, skip, n, ws, factors);
                } else {
                    TableFogFactors(ps, zRow, t.dzdx, fx0, skip, n, factors);
                }
                FogSpan(ps.fogColor, n, factors, src);
            }
            alive = 0;
            for (int i = 0; i < n; ++i) {
                if (ps.alphaTest) live[i] = static_cast<uint8_t>(live[i] & ps.alphaPasses[src[i] >> 24]);
                if (ps.zWrite && live[i]) depthRow[i] = zq[i];
                alive += live[i];
            }
            return alive;
        }
        for (int i = 0; i < n; ++i) {
            if (!live[i]) continue;
            uint32_t c = src[i];
            if (ps.specular || ps.fog || ps.vertexFog) {
                Rgba rc = Unpack(c);
                if (ps.specular) {
                    const Rgba s = Unpack(specular[i]);
                    rc.r = Sat(rc.r + s.r);
                    rc.g = Sat(rc.g + s.g);
                    rc.b = Sat(rc.b + s.b);
                }
                if (ps.fog) {
                    rc = ApplyFogFactor(ps, rc, TableFog(ps, zRow + t.dzdx * (fx0 + static_cast<float>(skip + i))));
                } else if (ps.vertexFog) {
                    const float fx = fx0 + static_cast<float>(skip + i);
                    const float factor = (row[kAttrFog] + t.dadx[kAttrFog] * fx) * (kPersp ? ws[i] : 1.0f);
                    rc = ApplyFogFactor(ps, rc, ToChannel(factor));
                }
                c = Pack(rc);
                src[i] = c;
            }
            if (ps.alphaTest && !Compare(ps.alphaFunc, c >> 24, ps.alphaRef)) {
                live[i] = 0;
                --alive;
                continue;
            }
            if (ps.stencil) {
                uint8_t& stored = ps.stencilBuffer[static_cast<size_t>(y) * ps.depthPitch + xl + i];
                if (!Compare(ps.stencilFunc, ps.stencilRef & ps.stencilMask, stored & ps.stencilMask)) {
                    stored = StencilOp(ps, ps.stencilFail, stored);
                    live[i] = 0;
                    --alive;
                    continue;
                }
                if (!depthPass[i]) {
                    stored = StencilOp(ps, ps.stencilZFail, stored);
                    live[i] = 0;
                    --alive;
                    continue;
                }
                stored = StencilOp(ps, ps.stencilPass, stored);
            }
            if (ps.zWrite) depthRow[i] = zq[i];
        }
    }
    return alive;
}

template <bool kPersp, bool kTex>
ShadeFn PickShade(bool depth, bool late) {
    if (depth) return late ? ShadeSpan<kPersp, kTex, true, true> : ShadeSpan<kPersp, kTex, true, false>;
    return late ? ShadeSpan<kPersp, kTex, false, true> : ShadeSpan<kPersp, kTex, false, false>;
}

enum class Operand { kOther, kDiffuse, kTexture, kModulate };

// On stage 0 the current colour is the diffuse colour.
Operand ArgOperand(DWORD arg) {
    if (arg == D3DTA_TEXTURE) return Operand::kTexture;
    if (arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT) return Operand::kDiffuse;
    return Operand::kOther;
}

Operand OpOperand(DWORD op, DWORD arg1, DWORD arg2) {
    switch (op) {
        case D3DTOP_DISABLE: return Operand::kDiffuse;
        case D3DTOP_SELECTARG1: return ArgOperand(arg1);
        case D3DTOP_SELECTARG2: return ArgOperand(arg2);
        case D3DTOP_MODULATE: {
            const Operand a = ArgOperand(arg1), b = ArgOperand(arg2);
            const bool pair = (a == Operand::kTexture && b == Operand::kDiffuse) ||
                              (a == Operand::kDiffuse && b == Operand::kTexture);
            return pair ? Operand::kModulate : Operand::kOther;
        }
        default: return Operand::kOther;
    }
}

bool PackedArgument(DWORD arg) {
    const DWORD select = arg & D3DTA_SELECTMASK;
    const bool known = select == D3DTA_DIFFUSE || select == D3DTA_CURRENT || select == D3DTA_TEXTURE ||
                       select == D3DTA_TFACTOR || select == D3DTA_SPECULAR || select == D3DTA_TEMP;
    return known && (arg & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT)) == 0;
}

bool PackedOperation(DWORD op, DWORD arg1, DWORD arg2) {
    const bool known = op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2 || op == D3DTOP_MODULATE ||
                       op == D3DTOP_ADD || op == D3DTOP_SUBTRACT;
    return known && PackedArgument(arg1) && PackedArgument(arg2);
}

// Whether stage 0 works on whole packed colours: the operations and arguments (complemented
// or not) that treat every channel alike.
bool PackedCombinable(const PixelState& ps) {
    return PackedOperation(ps.colorOp, ps.colorArg1, ps.colorArg2) &&
           (ps.alphaOp == D3DTOP_DISABLE || PackedOperation(ps.alphaOp, ps.alphaArg1, ps.alphaArg2));
}

// The loop that computes stage 0 for the given operations and arguments.
CombineMode ClassifyCombine(const PixelState& ps) {
    if (ps.colorOp == D3DTOP_DISABLE) return CombineMode::kDiffuse;
    const Operand color = OpOperand(ps.colorOp, ps.colorArg1, ps.colorArg2);
    const Operand alpha = OpOperand(ps.alphaOp, ps.alphaArg1, ps.alphaArg2);
    if (color == Operand::kDiffuse && alpha == Operand::kDiffuse) return CombineMode::kDiffuse;
    if (color == Operand::kTexture && alpha == Operand::kTexture) return CombineMode::kTexture;
    if (color == Operand::kModulate) {
        if (alpha == Operand::kModulate) return CombineMode::kModulate;
        if (alpha == Operand::kTexture) return CombineMode::kModulateTextureAlpha;
        if (alpha == Operand::kDiffuse) return CombineMode::kModulateDiffuseAlpha;
    }
    return PackedCombinable(ps) ? CombineMode::kPacked : CombineMode::kGeneric;
}

}  // namespace

ShadeFn SelectShadeKernel(const PixelState& ps, bool perspective) {
    const bool depth = ps.zTest || ps.zWrite || ps.stencil;
    const bool late = ps.specular || ps.fog || ps.vertexFog || ps.alphaTest || ps.stencil || ps.zWrite;
    if (perspective) return ps.textured ? PickShade<true, true>(depth, late) : PickShade<true, false>(depth, late);
    return ps.textured ? PickShade<false, true>(depth, late) : PickShade<false, false>(depth, late);
}

void SelectSpanKernels(PixelState& ps) {
    ps.combine = ClassifyCombine(ps);
    if (ps.alphaTest) {
        for (uint32_t a = 0; a < 256; ++a) ps.alphaPasses[a] = Compare(ps.alphaFunc, a, ps.alphaRef) ? 1 : 0;
    }
    ps.shade[0] = SelectShadeKernel(ps, false);
    ps.shade[1] = SelectShadeKernel(ps, true);
    ps.write = SelectWriteKernel(ps);
}

}  // namespace TESSALY_KERNEL_NS
}  // namespace D3DReference
TESSALY_KERNELS_END
