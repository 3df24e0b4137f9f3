// Texture sampling over spans of pixels. The addressing modes are template parameters, so each
// kernel below serves one (filter, address U, address V) combination without a per-pixel
// branch; texel indices are computed per pixel and the bilinear blends run four pixels at a
// time (packed_simd.h), giving exactly the bytes of the per-pixel sampler.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d/packed_simd.h"
#include "platform/d3d/span_kernels.h"
#include "platform/d3d/texture_sampler.h"

TESSALY_KERNELS_BEGIN
namespace D3DReference {
namespace TESSALY_KERNEL_NS {
namespace {

constexpr int kStepFractionBits = 16;
constexpr double kStepOne = static_cast<double>(1 << kStepFractionBits);
// Coordinates beyond this many texels would overflow the stepped positions.
constexpr double kMaxSpanTexels = 1.0e9;
// Pixels blended per SIMD step.
constexpr int kBlock = 4;

// How an axis addresses texel indices: wrapping a power of two by a mask, clamping to the
// edge, or any mode through the general rule (mirror, wrap of other sizes).
enum class AxisKind { kWrapMask, kClamp, kAny };

// Any integer texel index, addressed without the one-period limit of AddressCoord.
inline int AddressAny(int64_t i, int size, int mask, DWORD mode) {
    if (mode == D3DTADDRESS_CLAMP) return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i));
    if (mode == D3DTADDRESS_MIRROR) {
        const int64_t period = 2 * static_cast<int64_t>(size);
        int64_t m = i % period;
        if (m < 0) m += period;
        return static_cast<int>(m < size ? m : period - 1 - m);
    }
    if (mask >= 0) return static_cast<int>(i & mask);
    int64_t m = i % size;
    return static_cast<int>(m < 0 ? m + size : m);
}

struct Axis {
    int64_t start;  // position of the first pixel, 16 fraction bits (texels, or texels * 256 when filtering)
    int64_t step;
    int size;
    int mask;  // size - 1 for a power of two, else -1
    DWORD mode;
};

Axis MakeAxis(double t0, double dt, int size, DWORD mode, bool linear) {
    const double scale = static_cast<double>(size) * (linear ? kFilterOne : 1);
    Axis a;
    a.start = std::llround((t0 * scale - (linear ? kFilterOne / 2 : 0)) * kStepOne);
    a.step = std::llround(dt * scale * kStepOne);
    a.size = size;
    a.mask = (size & (size - 1)) == 0 ? size - 1 : -1;
    a.mode = mode;
    return a;
}

AxisKind KindOf(const Axis& a) {
    if (a.mode == D3DTADDRESS_CLAMP) return AxisKind::kClamp;
    if (a.mode != D3DTADDRESS_MIRROR && a.mask >= 0) return AxisKind::kWrapMask;
    return AxisKind::kAny;
}

template <AxisKind K>
inline int AddressAxis(int64_t i, const Axis& a) {
    if constexpr (K == AxisKind::kWrapMask) {
        return static_cast<int>(i & a.mask);
    } else if constexpr (K == AxisKind::kClamp) {
        return i < 0 ? 0 : (i >= a.size ? a.size - 1 : static_cast<int>(i));
    } else {
        return AddressAny(i, a.size, a.mask, a.mode);
    }
}

// Point sampling of an affine span on one level: (kind U, kind V).
template <AxisKind KU, AxisKind KV>
void PointAffine(const SamplerLevel& l, const Axis& ax, const Axis& ay, int n, uint32_t* out) {
    int64_t px = ax.start, py = ay.start;
    for (int i = 0; i < n; ++i, px += ax.step, py += ay.step) {
        const int tx = AddressAxis<KU>(px >> kStepFractionBits, ax);
        out[i] = l.texels[AddressAxis<KV>(py >> kStepFractionBits, ay) * l.width + tx];
    }
}

// Whether texel columns x0i .. x0i + 1 need no addressing for every x0i between the first and
// last of a block (they step monotonically): then each texel pair is one 64-bit load.
template <AxisKind K>
inline bool PairsInside(int64_t first, int64_t last, const Axis& a) {
    const int64_t lo = first < last ? first : last, hi = first < last ? last : first;
    if constexpr (K == AxisKind::kClamp) {
        return lo >= 0 && hi + 1 < a.size;
    } else if constexpr (K == AxisKind::kWrapMask) {
        return (lo & ~static_cast<int64_t>(a.mask)) == (hi & ~static_cast<int64_t>(a.mask)) && (hi & a.mask) != a.mask;
    } else {
        return false;
    }
}

inline uint64_t LoadPair(const uint32_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Splits four texel pairs {left, right} into a vector of the left texels and one of the right.
inline void SplitPairs(const uint64_t* pairs, __m128i& left, __m128i& right) {
    const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)));
    const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 2)));
    left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Bilinear sampling of an affine span on one level: (kind U, kind V, whether v is the same
// for the whole span, as on screen-aligned quads, so the two texel rows are found once).
template <AxisKind KU, AxisKind KV, bool kFixedRow>
void LinearAffine(const SamplerLevel& l, const Axis& ax, const Axis& ay, int n, uint32_t* out) {
    alignas(16) uint32_t tl[kBlock], tr[kBlock], bl[kBlock], br[kBlock];
    alignas(16) uint64_t top[kBlock], bottom[kBlock];
    alignas(16) int32_t fx[kBlock], fy[kBlock];
    int64_t px = ax.start, py = ay.start;
    const int64_t fixedY = ay.start >> kStepFractionBits;
    const uint32_t* fixedR0 = l.texels + AddressAxis<KV>(fixedY >> kFilterFractionBits, ay) * l.width;
    const uint32_t* fixedR1 = l.texels + AddressAxis<KV>((fixedY >> kFilterFractionBits) + 1, ay) * l.width;
    if (kFixedRow) std::fill(fy, fy + kBlock, static_cast<int32_t>(fixedY & (kFilterOne - 1)));
    for (int i = 0; i < n; i += kBlock) {
        const int64_t firstX = (px >> kStepFractionBits) >> kFilterFractionBits;
        const int64_t lastX = ((px + ax.step * (kBlock - 1)) >> kStepFractionBits) >> kFilterFractionBits;
        if (PairsInside<KU>(firstX, lastX, ax)) {
            for (int k = 0; k < kBlock; ++k, px += ax.step, py += ay.step) {
                const int64_t sx = px >> kStepFractionBits;
                fx[k] = static_cast<int32_t>(sx & (kFilterOne - 1));
                const int x0 = KU == AxisKind::kWrapMask ? static_cast<int>((sx >> kFilterFractionBits) & ax.mask)
                                                         : static_cast<int>(sx >> kFilterFractionBits);
                const uint32_t* r0 = fixedR0;
                const uint32_t* r1 = fixedR1;
                if constexpr (!kFixedRow) {
                    const int64_t sy = py >> kStepFractionBits;
                    const int64_t y0i = sy >> kFilterFractionBits;
                    fy[k] = static_cast<int32_t>(sy & (kFilterOne - 1));
                    r0 = l.texels + AddressAxis<KV>(y0i, ay) * l.width;
                    r1 = l.texels + AddressAxis<KV>(y0i + 1, ay) * l.width;
                }
                top[k] = LoadPair(r0 + x0);
                bottom[k] = LoadPair(r1 + x0);
            }
            __m128i vtl, vtr, vbl, vbr;
            SplitPairs(top, vtl, vtr);
            SplitPairs(bottom, vbl, vbr);
            const __m128i c = BilerpPixels(vtl, vtr, vbl, vbr, fx, fy);
            if (n - i >= kBlock) {
                StorePixels(out + i, c);
            } else {
                alignas(16) uint32_t last[kBlock];
                StorePixels(last, c);
                std::copy(last, last + (n - i), out + i);
            }
            continue;
        }
        for (int k = 0; k < kBlock; ++k, px += ax.step, py += ay.step) {
            const int64_t sx = px >> kStepFractionBits;
            const int64_t x0i = sx >> kFilterFractionBits;
            fx[k] = static_cast<int32_t>(sx & (kFilterOne - 1));
            const int x0 = AddressAxis<KU>(x0i, ax), x1 = AddressAxis<KU>(x0i + 1, ax);
            const uint32_t* r0 = fixedR0;
            const uint32_t* r1 = fixedR1;
            if constexpr (!kFixedRow) {
                const int64_t sy = py >> kStepFractionBits;
                const int64_t y0i = sy >> kFilterFractionBits;
                fy[k] = static_cast<int32_t>(sy & (kFilterOne - 1));
                r0 = l.texels + AddressAxis<KV>(y0i, ay) * l.width;
                r1 = l.texels + AddressAxis<KV>(y0i + 1, ay) * l.width;
            }
            tl[k] = r0[x0];
            tr[k] = r0[x1];
            bl[k] = r1[x0];
            br[k] = r1[x1];
        }
        const __m128i c = BilerpPixels(LoadPixels(tl), LoadPixels(tr), LoadPixels(bl), LoadPixels(br), fx, fy);
        if (n - i >= kBlock) {
            StorePixels(out + i, c);
        } else {
            alignas(16) uint32_t last[kBlock];
            StorePixels(last, c);
            std::copy(last, last + (n - i), out + i);
        }
    }
}

using AffineKernel = void (*)(const SamplerLevel&, const Axis&, const Axis&, int, uint32_t*);

template <AxisKind KU, AxisKind KV>
AffineKernel PickAffineRow(bool linear, bool fixedRow) {
    if (!linear) return PointAffine<KU, KV>;
    return fixedRow ? LinearAffine<KU, KV, true> : LinearAffine<KU, KV, false>;
}

template <AxisKind KU>
AffineKernel PickAffineV(bool linear, AxisKind v, bool fixedRow) {
    switch (v) {
        case AxisKind::kWrapMask: return PickAffineRow<KU, AxisKind::kWrapMask>(linear, fixedRow);
        case AxisKind::kClamp: return PickAffineRow<KU, AxisKind::kClamp>(linear, fixedRow);
        default: return PickAffineRow<KU, AxisKind::kAny>(linear, fixedRow);
    }
}

AffineKernel PickAffine(bool linear, AxisKind u, AxisKind v, bool fixedRow) {
    switch (u) {
        case AxisKind::kWrapMask: return PickAffineV<AxisKind::kWrapMask>(linear, v, fixedRow);
        case AxisKind::kClamp: return PickAffineV<AxisKind::kClamp>(linear, v, fixedRow);
        default: return PickAffineV<AxisKind::kAny>(linear, v, fixedRow);
    }
}

void SampleLevelSpan(const Sampler& s, int level, DWORD filter, double u0, double du, double v0, double dv, int skip,
                     int n, uint32_t* out) {
    const SamplerLevel& l = s.levels[level];
    const bool linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
    Axis ax = MakeAxis(u0, du, l.width, s.addressU, linear);
    Axis ay = MakeAxis(v0, dv, l.height, s.addressV, linear);
    ax.start += ax.step * skip;
    ay.start += ay.step * skip;
    PickAffine(linear, KindOf(ax), KindOf(ay), ay.step == 0)(l, ax, ay, n, out);
}

// Per-pixel coordinates (perspective spans): the addressing of ReduceCoord and AddressCoord
// with the mode fixed.
enum class CoordKind { kWrap, kMirror, kClamp };

CoordKind CoordKindOf(DWORD mode) {
    if (mode == D3DTADDRESS_CLAMP) return CoordKind::kClamp;
    if (mode == D3DTADDRESS_MIRROR) return CoordKind::kMirror;
    return CoordKind::kWrap;
}

constexpr DWORD ModeOf(CoordKind k) {
    return k == CoordKind::kClamp ? D3DTADDRESS_CLAMP : (k == CoordKind::kMirror ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP);
}

// Point sampling at per-pixel coordinates on one level: (mode U, mode V).
template <CoordKind KU, CoordKind KV>
void PointAt(const Sampler&, const SamplerLevel& l, int n, const float* us, const float* vs, uint32_t* out) {
    constexpr DWORD mu = ModeOf(KU), mv = ModeOf(KV);
    for (int i = 0; i < n; ++i) {
        const int x = AddressCoord(FloorToInt(ReduceCoord(us[i], mu) * l.fwidth), l.width, mu);
        const int y = AddressCoord(FloorToInt(ReduceCoord(vs[i], mv) * l.fheight), l.height, mv);
        out[i] = l.texels[y * l.width + x];
    }
}

// Four bilinear footprints on a wrapped power-of-two level, computed in vector registers.
// For 0 <= u the reduction u - floor(u) is exact and scaling by a power of two is exact, so
// floor(frac(u) * size * 256) equals floor(u * size * 256) modulo size * 256: the same texels
// and weights as the scalar path. False (nothing done) when a coordinate is outside that range;
// the four coordinates may run past the span into its padding.
inline bool WrapPow2Block(const SamplerLevel& l, int widthShift, const float* us, const float* vs, uint32_t* tl,
                          uint32_t* tr, uint32_t* bl, uint32_t* br, int32_t* fx, int32_t* fy) {
    const __m128 u = _mm_loadu_ps(us), v = _mm_loadu_ps(vs);
    const __m128 su = _mm_set1_ps(l.fwidth * kFilterOne), sv = _mm_set1_ps(l.fheight * kFilterOne);
    const __m128 tu = _mm_mul_ps(u, su), tv = _mm_mul_ps(v, sv);
    // Below 2^30 the products convert to int32 exactly; NaN fails the compares too.
    const __m128 limit = _mm_set1_ps(1073741824.0f), zero = _mm_setzero_ps();
    const __m128 most = _mm_set1_ps(kMaxCoord);  // beyond it the scalar rule reads coordinate 0
    const __m128 ok = _mm_and_ps(_mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmpge_ps(v, zero)),
                                            _mm_and_ps(_mm_cmplt_ps(tu, limit), _mm_cmplt_ps(tv, limit))),
                                 _mm_and_ps(_mm_cmplt_ps(u, most), _mm_cmplt_ps(v, most)));
    if (_mm_movemask_ps(ok) != 0xF) return false;
    const __m128i half = _mm_set1_epi32(kFilterOne / 2), fraction = _mm_set1_epi32(kFilterOne - 1);
    const __m128i sx = _mm_sub_epi32(_mm_and_si128(_mm_cvttps_epi32(tu), _mm_set1_epi32(l.width * kFilterOne - 1)), half);
    const __m128i sy = _mm_sub_epi32(_mm_and_si128(_mm_cvttps_epi32(tv), _mm_set1_epi32(l.height * kFilterOne - 1)), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fx), _mm_and_si128(sx, fraction));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fy), _mm_and_si128(sy, fraction));
    const __m128i wm = _mm_set1_epi32(l.width - 1), hm = _mm_set1_epi32(l.height - 1);
    const __m128i x0i = _mm_srai_epi32(sx, kFilterFractionBits), y0i = _mm_srai_epi32(sy, kFilterFractionBits);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i count = _mm_cvtsi32_si128(widthShift);
    alignas(16) int32_t x0[kBlock], x1[kBlock], r0[kBlock], r1[kBlock];
    _mm_store_si128(reinterpret_cast<__m128i*>(x0), _mm_and_si128(x0i, wm));
    _mm_store_si128(reinterpret_cast<__m128i*>(x1), _mm_and_si128(_mm_add_epi32(x0i, one), wm));
    _mm_store_si128(reinterpret_cast<__m128i*>(r0), _mm_sll_epi32(_mm_and_si128(y0i, hm), count));
    _mm_store_si128(reinterpret_cast<__m128i*>(r1), _mm_sll_epi32(_mm_and_si128(_mm_add_epi32(y0i, one), hm), count));
    const uint32_t* t = l.texels;
    for (int k = 0; k < kBlock; ++k) {
        tl[k] = t[r0[k] + x0[k]];
        tr[k] = t[r0[k] + x1[k]];
        bl[k] = t[r1[k] + x0[k]];
        br[k] = t[r1[k] + x1[k]];
    }
    return true;
}

// Four bilinear footprints by the scalar rule (ReduceCoord, AddressCoord), for any
// coordinates; lanes past the m pixels of the span repeat its first pixel.
template <DWORD kModeU, DWORD kModeV>
inline void ScalarBlock(const SamplerLevel& l, int m, const float* us, const float* vs, uint32_t* tl, uint32_t* tr,
                        uint32_t* bl, uint32_t* br, int32_t* fx, int32_t* fy) {
    for (int k = 0; k < kBlock; ++k) {
        const int j = k < m ? k : 0;
        const int sx = FloorToInt(ReduceCoord(us[j], kModeU) * l.fwidth * kFilterOne) - kFilterOne / 2;
        const int sy = FloorToInt(ReduceCoord(vs[j], kModeV) * l.fheight * kFilterOne) - kFilterOne / 2;
        const int x0i = sx >> kFilterFractionBits, y0i = sy >> kFilterFractionBits;
        fx[k] = sx & (kFilterOne - 1);
        fy[k] = sy & (kFilterOne - 1);
        const int x0 = AddressCoord(x0i, l.width, kModeU), x1 = AddressCoord(x0i + 1, l.width, kModeU);
        const uint32_t* r0 = l.texels + AddressCoord(y0i, l.height, kModeV) * l.width;
        const uint32_t* r1 = l.texels + AddressCoord(y0i + 1, l.height, kModeV) * l.width;
        tl[k] = r0[x0];
        tr[k] = r0[x1];
        bl[k] = r1[x0];
        br[k] = r1[x1];
    }
}

// Bilinear sampling at per-pixel coordinates on one level: (mode U, mode V).
template <CoordKind KU, CoordKind KV>
void LinearAt(const Sampler&, const SamplerLevel& l, int n, const float* us, const float* vs, uint32_t* out) {
    alignas(16) uint32_t tl[kBlock], tr[kBlock], bl[kBlock], br[kBlock];
    alignas(16) int32_t fx[kBlock], fy[kBlock];
    const bool wrapPow2 = KU == CoordKind::kWrap && KV == CoordKind::kWrap && (l.width & (l.width - 1)) == 0 &&
                          (l.height & (l.height - 1)) == 0;
    for (int i = 0; i < n; i += kBlock) {
        const int m = std::min(kBlock, n - i);
        if (!wrapPow2 || !WrapPow2Block(l, l.widthShift, us + i, vs + i, tl, tr, bl, br, fx, fy)) {
            ScalarBlock<ModeOf(KU), ModeOf(KV)>(l, m, us + i, vs + i, tl, tr, bl, br, fx, fy);
        }
        const __m128i c = BilerpPixels(LoadPixels(tl), LoadPixels(tr), LoadPixels(bl), LoadPixels(br), fx, fy);
        if (m == kBlock) {
            StorePixels(out + i, c);
        } else {
            alignas(16) uint32_t last[kBlock];
            StorePixels(last, c);
            std::copy(last, last + m, out + i);
        }
    }
}

using AtKernel = void (*)(const Sampler&, const SamplerLevel&, int, const float*, const float*, uint32_t*);

template <CoordKind KU>
AtKernel PickAtV(bool linear, CoordKind v) {
    switch (v) {
        case CoordKind::kWrap: return linear ? LinearAt<KU, CoordKind::kWrap> : PointAt<KU, CoordKind::kWrap>;
        case CoordKind::kMirror: return linear ? LinearAt<KU, CoordKind::kMirror> : PointAt<KU, CoordKind::kMirror>;
        default: return linear ? LinearAt<KU, CoordKind::kClamp> : PointAt<KU, CoordKind::kClamp>;
    }
}

AtKernel PickAt(bool linear, DWORD addressU, DWORD addressV) {
    const CoordKind v = CoordKindOf(addressV);
    switch (CoordKindOf(addressU)) {
        case CoordKind::kWrap: return PickAtV<CoordKind::kWrap>(linear, v);
        case CoordKind::kMirror: return PickAtV<CoordKind::kMirror>(linear, v);
        default: return PickAtV<CoordKind::kClamp>(linear, v);
    }
}

bool IsLinear(DWORD filter) { return filter != D3DTEXF_POINT && filter != D3DTEXF_NONE; }

}  // namespace

void SampleAffineSpan(const Sampler& s, const LevelChoice& choice, double u0, double du, double v0, double dv,
                      int total, int skip, int n, uint32_t* out) {
    const double reach = std::fabs(u0) + std::fabs(du) * total + std::fabs(v0) + std::fabs(dv) * total;
    const double size = static_cast<double>(s.levels[0].width + s.levels[0].height);
    if (!(reach * size < kMaxSpanTexels)) {
        // Far outside any sensible range: sample each pixel the slow way.
        for (int i = 0; i < n; ++i) {
            const float u = static_cast<float>(u0 + du * (skip + i)), v = static_cast<float>(v0 + dv * (skip + i));
            const uint32_t c0 = SampleLevel(s, choice.level0, choice.filter, u, v);
            out[i] = choice.fraction == 0 ? c0
                                          : LerpPacked(c0, SampleLevel(s, choice.level1, choice.filter, u, v),
                                                       choice.fraction);
        }
        return;
    }
    SampleLevelSpan(s, choice.level0, choice.filter, u0, du, v0, dv, skip, n, out);
    if (choice.fraction == 0) return;
    thread_local std::vector<uint32_t> second;
    if (second.size() < static_cast<size_t>(n)) second.resize(static_cast<size_t>(n));
    SampleLevelSpan(s, choice.level1, choice.filter, u0, du, v0, dv, skip, n, second.data());
    for (int i = 0; i < n; ++i) out[i] = LerpPacked(out[i], second[static_cast<size_t>(i)], choice.fraction);
}

void SampleSpanAt(const Sampler& s, const LevelChoice* choices, int n, const float* us, const float* vs,
                  uint32_t* out) {
    thread_local std::vector<uint32_t> second;
    thread_local std::vector<int32_t> fractions;
    if (second.size() < static_cast<size_t>(n) + kBlock) {
        second.resize(static_cast<size_t>(n) + kBlock);
        fractions.resize(static_cast<size_t>(n) + kBlock);
    }
    // Runs of pixels that read the same level(s) with the same filter share one kernel call;
    // the blend between two levels takes each pixel's own fraction.
    int i = 0;
    while (i < n) {
        const LevelChoice& c = choices[i];
        int end = i + 1;
        bool blend = c.fraction != 0;
        while (end < n && choices[end].level0 == c.level0 && choices[end].level1 == c.level1 &&
               choices[end].filter == c.filter) {
            blend = blend || choices[end].fraction != 0;
            ++end;
        }
        const int m = end - i;
        const AtKernel kernel = PickAt(IsLinear(c.filter), s.addressU, s.addressV);
        kernel(s, s.levels[c.level0], m, us + i, vs + i, out + i);
        if (blend) {
            uint32_t* other = second.data();
            int32_t* f = fractions.data();
            kernel(s, s.levels[c.level1], m, us + i, vs + i, other);
            for (int k = 0; k < m; ++k) f[k] = static_cast<int32_t>(choices[i + k].fraction);
            for (int k = 0; k < m; k += kBlock) {
                const __m128i r = LerpPixels(LoadPixels(out + i + k), LoadPixels(other + k), f + k);
                if (m - k >= kBlock) {
                    StorePixels(out + i + k, r);
                } else {
                    alignas(16) uint32_t last[kBlock];
                    StorePixels(last, r);
                    std::copy(last, last + (m - k), out + i + k);
                }
            }
        }
        i = end;
    }
}

}  // namespace TESSALY_KERNEL_NS
}  // namespace D3DReference
TESSALY_KERNELS_END
