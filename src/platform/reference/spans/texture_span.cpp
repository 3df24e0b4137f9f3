// Texture sampling over spans of pixels. The addressing modes are template parameters, so each
// kernel below serves one (filter, address U, address V) combination without a per-pixel
// branch; texel indices are computed per pixel and the bilinear blends run four pixels at a
// time (packed_simd.h), giving exactly the bytes of the per-pixel sampler.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(TESSALY_KERNELS_AVX2)
#include <immintrin.h>
#endif

#include "platform/reference/spans/packed_simd.h"
#include "platform/reference/spans/packed_simd_avx2.h"
#include "platform/reference/spans/span_kernels.h"
#include "platform/reference/spans/texture_sampler.h"

TESSALY_KERNELS_BEGIN
namespace D3DReference {
namespace TESSALY_KERNEL_NS {
namespace {

constexpr int kStepFractionBits = 16;
constexpr double kStepOne = static_cast<double>(1 << kStepFractionBits);
// Coordinates beyond this many texels would overflow the stepped positions.
constexpr double kMaxSpanTexels = 1.0e9;
// Pixels sampled per step: two SSE2 registers' worth on AVX2, one on SSE2.
#if defined(TESSALY_KERNELS_AVX2)
constexpr int kBlock = 8;
#else
constexpr int kBlock = 4;
#endif
// Pixels in one SSE2 register.
constexpr int kLanes = 4;
// A block of lanes may start at any pixel of a span and so read kLanes - 1 coordinates (and
// blend kLanes - 1 pixels) past its end, into the padding every span buffer carries.
static_assert(kSpanPadding >= kLanes - 1, "a lane block at a span's end must stay in its padding");
static_assert(kBlock % kLanes == 0 && kBlock >= kLanes, "a block is whole registers");

// The texels and 8-bit weights of four bilinear samples, built in registers: gathered through
// memory, each vector load would wait on a failed store-to-load forward.
struct Footprints {
    __m128i tl, tr, bl, br, fx, fy;
};

inline __m128i Lanes(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return _mm_set_epi32(static_cast<int>(d), static_cast<int>(c), static_cast<int>(b), static_cast<int>(a));
}

// The bilinear samples (BilerpPixels) of `groups` footprints (kBlock / kLanes of them, or
// one), stored to out[0..m).
inline void BlendFootprints(const Footprints* f, int groups, int m, uint32_t* out) {
    alignas(32) uint32_t block[kBlock];
    uint32_t* to = m >= groups * kLanes ? out : block;
#if defined(TESSALY_KERNELS_AVX2)
    if (groups == 2) {
        StorePixels8(to, BilerpPixels8(JoinPixels(f[0].tl, f[1].tl), JoinPixels(f[0].tr, f[1].tr),
                                       JoinPixels(f[0].bl, f[1].bl), JoinPixels(f[0].br, f[1].br),
                                       JoinPixels(f[0].fx, f[1].fx), JoinPixels(f[0].fy, f[1].fy)));
    } else {
        StorePixels(to, BilerpPixels(f[0].tl, f[0].tr, f[0].bl, f[0].br, f[0].fx, f[0].fy));
    }
#else
    StorePixels(to, BilerpPixels(f[0].tl, f[0].tr, f[0].bl, f[0].br, f[0].fx, f[0].fy));
#endif
    if (to == block) std::copy(block, block + m, out);
}

// How many footprint groups to take for the m pixels left of a span: whole blocks while they
// last, then single groups, so short spans (small triangles) compute no wasted lanes.
inline int GroupsFor(int m) { return m >= kBlock ? kBlock / kLanes : 1; }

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

// Splits four texel pairs {left, right} into the four left texels and the four right ones.
inline void SplitPairs(uint64_t p0, uint64_t p1, uint64_t p2, uint64_t p3, __m128i& left, __m128i& right) {
    const __m128 a = _mm_castsi128_ps(_mm_set_epi64x(static_cast<long long>(p1), static_cast<long long>(p0)));
    const __m128 b = _mm_castsi128_ps(_mm_set_epi64x(static_cast<long long>(p3), static_cast<long long>(p2)));
    left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The texel rows and vertical weight of an affine span, stepped per pixel unless fixed.
struct AffineRows {
    const uint32_t* fixedR0;
    const uint32_t* fixedR1;
    int32_t fixedFy;
};

// Four footprints of an affine span, stepping px and py: (kind U, kind V, fixed row, whether
// the caller found every texel pair of the block inside the level, see PairsInside).
template <AxisKind KU, AxisKind KV, bool kFixedRow, bool kPairs>
inline Footprints AffineFootprints(const SamplerLevel& l, const Axis& ax, const Axis& ay, const AffineRows& rows,
                                   int64_t& px, int64_t& py) {
    uint32_t fx[kLanes], fy[kLanes], tl[kLanes], tr[kLanes], bl[kLanes], br[kLanes];
    uint64_t top[kLanes], bottom[kLanes];
    for (int k = 0; k < kLanes; ++k, px += ax.step, py += ay.step) {
        const int64_t sx = px >> kStepFractionBits;
        const int64_t x0i = sx >> kFilterFractionBits;
        fx[k] = static_cast<uint32_t>(sx & (kFilterOne - 1));
        const uint32_t* r0 = rows.fixedR0;
        const uint32_t* r1 = rows.fixedR1;
        fy[k] = static_cast<uint32_t>(rows.fixedFy);
        if constexpr (!kFixedRow) {
            const int64_t sy = py >> kStepFractionBits;
            const int64_t y0i = sy >> kFilterFractionBits;
            fy[k] = static_cast<uint32_t>(sy & (kFilterOne - 1));
            r0 = l.texels + AddressAxis<KV>(y0i, ay) * l.width;
            r1 = l.texels + AddressAxis<KV>(y0i + 1, ay) * l.width;
        }
        if constexpr (kPairs) {
            const int x0 = KU == AxisKind::kWrapMask ? static_cast<int>(x0i & ax.mask) : static_cast<int>(x0i);
            top[k] = LoadPair(r0 + x0);
            bottom[k] = LoadPair(r1 + x0);
        } else {
            const int x0 = AddressAxis<KU>(x0i, ax), x1 = AddressAxis<KU>(x0i + 1, ax);
            tl[k] = r0[x0];
            tr[k] = r0[x1];
            bl[k] = r1[x0];
            br[k] = r1[x1];
        }
    }
    Footprints f;
    if constexpr (kPairs) {
        SplitPairs(top[0], top[1], top[2], top[3], f.tl, f.tr);
        SplitPairs(bottom[0], bottom[1], bottom[2], bottom[3], f.bl, f.br);
    } else {
        f.tl = Lanes(tl[0], tl[1], tl[2], tl[3]);
        f.tr = Lanes(tr[0], tr[1], tr[2], tr[3]);
        f.bl = Lanes(bl[0], bl[1], bl[2], bl[3]);
        f.br = Lanes(br[0], br[1], br[2], br[3]);
    }
    f.fx = Lanes(fx[0], fx[1], fx[2], fx[3]);
    f.fy = Lanes(fy[0], fy[1], fy[2], fy[3]);
    return f;
}

// Bilinear sampling of an affine span on one level: (kind U, kind V, whether v is the same
// for the whole span, as on screen-aligned quads, so the two texel rows are found once).
template <AxisKind KU, AxisKind KV, bool kFixedRow>
void LinearAffine(const SamplerLevel& l, const Axis& ax, const Axis& ay, int n, uint32_t* out) {
    int64_t px = ax.start, py = ay.start;
    const int64_t fixedY = ay.start >> kStepFractionBits;
    const AffineRows rows{l.texels + AddressAxis<KV>(fixedY >> kFilterFractionBits, ay) * l.width,
                          l.texels + AddressAxis<KV>((fixedY >> kFilterFractionBits) + 1, ay) * l.width,
                          static_cast<int32_t>(fixedY & (kFilterOne - 1))};
    Footprints f[kBlock / kLanes];
    for (int i = 0; i < n;) {
        const int groups = GroupsFor(n - i), count = groups * kLanes;
        const int64_t firstX = (px >> kStepFractionBits) >> kFilterFractionBits;
        const int64_t lastX = ((px + ax.step * (count - 1)) >> kStepFractionBits) >> kFilterFractionBits;
        const bool pairs = PairsInside<KU>(firstX, lastX, ax);
        for (int g = 0; g < groups; ++g) {
            f[g] = pairs ? AffineFootprints<KU, KV, kFixedRow, true>(l, ax, ay, rows, px, py)
                         : AffineFootprints<KU, KV, kFixedRow, false>(l, ax, ay, rows, px, py);
        }
        BlendFootprints(f, groups, std::min(count, n - i), out + i);
        i += count;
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

// Four wrapped coordinates brought into [0, 1] by ReduceCoord's own operations (truncate, step
// down where truncation went up, subtract in float), so every lane gets the scalar rule's bits;
// lanes beyond kMaxCoord (and NaN) read coordinate 0, as there.
inline __m128 ReduceWrapLanes(__m128 t) {
    const __m128 most = _mm_set1_ps(kMaxCoord);
    const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(t, _mm_sub_ps(_mm_setzero_ps(), most)), _mm_cmplt_ps(t, most));
    const __m128i truncated = _mm_cvttps_epi32(t);
    const __m128 above = _mm_cmplt_ps(t, _mm_cvtepi32_ps(truncated));
    const __m128i floor = _mm_add_epi32(truncated, _mm_castps_si128(above));  // -1 where truncation went up
    return _mm_and_ps(inside, _mm_sub_ps(t, _mm_cvtepi32_ps(floor)));
}

// Four bilinear footprints on a wrapped power-of-two level, computed in vector registers.
// The reduced coordinate r is the scalar path's, and scaling by a power of two is exact, so
// floor(r * size * 256) modulo size * 256 gives the same texels and weights as the scalar
// path (r = 1, from a coordinate just below a whole number, wraps to texel 0 in both). False
// (nothing done) only for a level too wide for int32 positions; the four coordinates may run
// past the span into its padding.
inline bool WrapPow2Block(const SamplerLevel& l, int widthShift, const float* us, const float* vs, Footprints& f) {
    const __m128 u = ReduceWrapLanes(_mm_loadu_ps(us)), v = ReduceWrapLanes(_mm_loadu_ps(vs));
    const __m128 su = _mm_set1_ps(l.fwidth * kFilterOne), sv = _mm_set1_ps(l.fheight * kFilterOne);
    const __m128 tu = _mm_mul_ps(u, su), tv = _mm_mul_ps(v, sv);
    // Below 2^30 the products convert to int32 exactly.
    const __m128 limit = _mm_set1_ps(1073741824.0f);
    const __m128 ok = _mm_and_ps(_mm_cmplt_ps(tu, limit), _mm_cmplt_ps(tv, limit));
    if (_mm_movemask_ps(ok) != 0xF) return false;
    const __m128i half = _mm_set1_epi32(kFilterOne / 2), fraction = _mm_set1_epi32(kFilterOne - 1);
    const __m128i sx = _mm_sub_epi32(_mm_and_si128(_mm_cvttps_epi32(tu), _mm_set1_epi32(l.width * kFilterOne - 1)), half);
    const __m128i sy = _mm_sub_epi32(_mm_and_si128(_mm_cvttps_epi32(tv), _mm_set1_epi32(l.height * kFilterOne - 1)), half);
    f.fx = _mm_and_si128(sx, fraction);
    f.fy = _mm_and_si128(sy, fraction);
    const __m128i wm = _mm_set1_epi32(l.width - 1), hm = _mm_set1_epi32(l.height - 1);
    const __m128i x0i = _mm_srai_epi32(sx, kFilterFractionBits), y0i = _mm_srai_epi32(sy, kFilterFractionBits);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i count = _mm_cvtsi32_si128(widthShift);
    // Indices go out through memory (a wide store forwards to narrow loads); texels come back
    // in registers.
    alignas(16) int32_t x0[kLanes], x1[kLanes], r0[kLanes], r1[kLanes];
    const __m128i first = _mm_and_si128(x0i, wm);
    _mm_store_si128(reinterpret_cast<__m128i*>(x0), first);
    _mm_store_si128(reinterpret_cast<__m128i*>(r0), _mm_sll_epi32(_mm_and_si128(y0i, hm), count));
    _mm_store_si128(reinterpret_cast<__m128i*>(r1), _mm_sll_epi32(_mm_and_si128(_mm_add_epi32(y0i, one), hm), count));
    const uint32_t* t = l.texels;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(first, wm)) == 0) {
        // No footprint wraps to the level's first column: each texel pair is one 64-bit load.
        SplitPairs(LoadPair(t + r0[0] + x0[0]), LoadPair(t + r0[1] + x0[1]), LoadPair(t + r0[2] + x0[2]),
                   LoadPair(t + r0[3] + x0[3]), f.tl, f.tr);
        SplitPairs(LoadPair(t + r1[0] + x0[0]), LoadPair(t + r1[1] + x0[1]), LoadPair(t + r1[2] + x0[2]),
                   LoadPair(t + r1[3] + x0[3]), f.bl, f.br);
        return true;
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(x1), _mm_and_si128(_mm_add_epi32(x0i, one), wm));
    f.tl = Lanes(t[r0[0] + x0[0]], t[r0[1] + x0[1]], t[r0[2] + x0[2]], t[r0[3] + x0[3]]);
    f.tr = Lanes(t[r0[0] + x1[0]], t[r0[1] + x1[1]], t[r0[2] + x1[2]], t[r0[3] + x1[3]]);
    f.bl = Lanes(t[r1[0] + x0[0]], t[r1[1] + x0[1]], t[r1[2] + x0[2]], t[r1[3] + x0[3]]);
    f.br = Lanes(t[r1[0] + x1[0]], t[r1[1] + x1[1]], t[r1[2] + x1[2]], t[r1[3] + x1[3]]);
    return true;
}

#if defined(TESSALY_KERNELS_AVX2)
// ReduceWrapLanes on eight coordinates.
inline __m256 ReduceWrapLanes8(__m256 t) {
    const __m256 most = _mm256_set1_ps(kMaxCoord);
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(t, _mm256_sub_ps(_mm256_setzero_ps(), most), _CMP_GT_OQ),
                                        _mm256_cmp_ps(t, most, _CMP_LT_OQ));
    const __m256i truncated = _mm256_cvttps_epi32(t);
    const __m256 above = _mm256_cmp_ps(t, _mm256_cvtepi32_ps(truncated), _CMP_LT_OQ);
    const __m256i floor = _mm256_add_epi32(truncated, _mm256_castps_si256(above));
    return _mm256_and_ps(inside, _mm256_sub_ps(t, _mm256_cvtepi32_ps(floor)));
}

// Eight texel pairs {left, right} (lanes 0-3 in `low`, 4-7 in `high`) split into the eight
// left texels and the eight right ones, in lane order.
inline void PairsToLanes(__m256i low, __m256i high, __m256i& left, __m256i& right) {
    const __m256 a = _mm256_castsi256_ps(low), b = _mm256_castsi256_ps(high);
    // Per 128-bit half: {a0, a1, b0, b1} of the half's pairs; the 64-bit chunks then come in
    // the order 0, 2, 1, 3.
    left = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                    _MM_SHUFFLE(3, 1, 2, 0));
    right = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))),
                                     _MM_SHUFFLE(3, 1, 2, 0));
}

// Eight bilinear samples on a wrapped power-of-two level: the footprints of WrapPow2Block
// computed eight lanes wide, their texels fetched by gathers straight from the level, so no
// index makes a trip through memory. False (nothing stored) where WrapPow2Block gives up.
inline bool WrapPow2Block8(const SamplerLevel& l, const float* us, const float* vs, __m256i& samples) {
    const __m256 u = ReduceWrapLanes8(_mm256_loadu_ps(us)), v = ReduceWrapLanes8(_mm256_loadu_ps(vs));
    const __m256 tu = _mm256_mul_ps(u, _mm256_set1_ps(l.fwidth * kFilterOne));
    const __m256 tv = _mm256_mul_ps(v, _mm256_set1_ps(l.fheight * kFilterOne));
    const __m256 limit = _mm256_set1_ps(1073741824.0f);
    const __m256 ok = _mm256_and_ps(_mm256_cmp_ps(tu, limit, _CMP_LT_OQ), _mm256_cmp_ps(tv, limit, _CMP_LT_OQ));
    if (_mm256_movemask_ps(ok) != 0xFF) return false;
    const __m256i half = _mm256_set1_epi32(kFilterOne / 2), fraction = _mm256_set1_epi32(kFilterOne - 1);
    const __m256i sx = _mm256_sub_epi32(
        _mm256_and_si256(_mm256_cvttps_epi32(tu), _mm256_set1_epi32(l.width * kFilterOne - 1)), half);
    const __m256i sy = _mm256_sub_epi32(
        _mm256_and_si256(_mm256_cvttps_epi32(tv), _mm256_set1_epi32(l.height * kFilterOne - 1)), half);
    const __m256i wm = _mm256_set1_epi32(l.width - 1), hm = _mm256_set1_epi32(l.height - 1);
    const __m256i x0i = _mm256_srai_epi32(sx, kFilterFractionBits), y0i = _mm256_srai_epi32(sy, kFilterFractionBits);
    const __m256i one = _mm256_set1_epi32(1);
    const __m128i count = _mm_cvtsi32_si128(l.widthShift);
    const __m256i x0 = _mm256_and_si256(x0i, wm), x1 = _mm256_and_si256(_mm256_add_epi32(x0i, one), wm);
    const __m256i r0 = _mm256_sll_epi32(_mm256_and_si256(y0i, hm), count);
    const __m256i r1 = _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(y0i, one), hm), count);
    const int* t = reinterpret_cast<const int*>(l.texels);
    const __m256i top = _mm256_add_epi32(r0, x0), bottom = _mm256_add_epi32(r1, x0);
    __m256i tl, tr, bl, br;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x0, wm)) == 0) {
        // No footprint wraps to the level's first column: each texel pair is one 64-bit
        // element, half the elements of four 32-bit gathers.
        const long long* p = reinterpret_cast<const long long*>(t);
        PairsToLanes(_mm256_i32gather_epi64(p, _mm256_castsi256_si128(top), 4),
                     _mm256_i32gather_epi64(p, _mm256_extracti128_si256(top, 1), 4), tl, tr);
        PairsToLanes(_mm256_i32gather_epi64(p, _mm256_castsi256_si128(bottom), 4),
                     _mm256_i32gather_epi64(p, _mm256_extracti128_si256(bottom, 1), 4), bl, br);
    } else {
        tl = _mm256_i32gather_epi32(t, top, 4);
        tr = _mm256_i32gather_epi32(t, _mm256_add_epi32(r0, x1), 4);
        bl = _mm256_i32gather_epi32(t, bottom, 4);
        br = _mm256_i32gather_epi32(t, _mm256_add_epi32(r1, x1), 4);
    }
    samples = BilerpPixels8(tl, tr, bl, br, _mm256_and_si256(sx, fraction), _mm256_and_si256(sy, fraction));
    return true;
}
#endif

// Four bilinear footprints by the scalar rule (ReduceCoord, AddressCoord), for any
// coordinates; lanes past the m pixels of the span repeat its first pixel.
template <DWORD kModeU, DWORD kModeV>
inline Footprints ScalarBlock(const SamplerLevel& l, int m, const float* us, const float* vs) {
    uint32_t tl[kLanes], tr[kLanes], bl[kLanes], br[kLanes], fx[kLanes], fy[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        const int j = k < m ? k : 0;
        const int sx = FloorToInt(ReduceCoord(us[j], kModeU) * l.fwidth * kFilterOne) - kFilterOne / 2;
        const int sy = FloorToInt(ReduceCoord(vs[j], kModeV) * l.fheight * kFilterOne) - kFilterOne / 2;
        const int x0i = sx >> kFilterFractionBits, y0i = sy >> kFilterFractionBits;
        fx[k] = static_cast<uint32_t>(sx & (kFilterOne - 1));
        fy[k] = static_cast<uint32_t>(sy & (kFilterOne - 1));
        const int x0 = AddressCoord(x0i, l.width, kModeU), x1 = AddressCoord(x0i + 1, l.width, kModeU);
        const uint32_t* r0 = l.texels + AddressCoord(y0i, l.height, kModeV) * l.width;
        const uint32_t* r1 = l.texels + AddressCoord(y0i + 1, l.height, kModeV) * l.width;
        tl[k] = r0[x0];
        tr[k] = r0[x1];
        bl[k] = r1[x0];
        br[k] = r1[x1];
    }
    return {Lanes(tl[0], tl[1], tl[2], tl[3]), Lanes(tr[0], tr[1], tr[2], tr[3]), Lanes(bl[0], bl[1], bl[2], bl[3]),
            Lanes(br[0], br[1], br[2], br[3]), Lanes(fx[0], fx[1], fx[2], fx[3]), Lanes(fy[0], fy[1], fy[2], fy[3])};
}

// Bilinear sampling at per-pixel coordinates on one level: (mode U, mode V).
template <CoordKind KU, CoordKind KV>
void LinearAt(const Sampler&, const SamplerLevel& l, int n, const float* us, const float* vs, uint32_t* out) {
    const bool wrapPow2 = KU == CoordKind::kWrap && KV == CoordKind::kWrap && (l.width & (l.width - 1)) == 0 &&
                          (l.height & (l.height - 1)) == 0;
    Footprints f[kBlock / kLanes];
    for (int i = 0; i < n;) {
        const int groups = GroupsFor(n - i), m = std::min(groups * kLanes, n - i);
#if defined(TESSALY_KERNELS_AVX2)
        // Whole blocks of eight through gathers; the coordinates of a block may run into the
        // span's padding, its samples are stored only for the pixels of the span.
        const int m8 = std::min(kBlock, n - i);
        if (wrapPow2 && m8 > kLanes) {
            __m256i samples;
            if (WrapPow2Block8(l, us + i, vs + i, samples)) {
                if (m8 == kBlock) {
                    StorePixels8(out + i, samples);
                } else {
                    alignas(32) uint32_t block[kBlock];
                    StorePixels8(block, samples);
                    std::copy(block, block + m8, out + i);
                }
                i += kBlock;
                continue;
            }
        }
#endif
        for (int g = 0; g < groups; ++g) {
            const int k = g * kLanes;
            if (!wrapPow2 || !WrapPow2Block(l, l.widthShift, us + i + k, vs + i + k, f[g])) {
                f[g] = ScalarBlock<ModeOf(KU), ModeOf(KV)>(l, m - k, us + i + k, vs + i + k);
            }
        }
        BlendFootprints(f, groups, m, out + i);
        i += groups * kLanes;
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

// Both levels of a choice in one word, so a run of pixels is found with one compare per level pair.
inline uint64_t LevelPair(const LevelChoice& c) {
    static_assert(offsetof(LevelChoice, level0) == 0 && offsetof(LevelChoice, level1) == sizeof(int),
                  "the levels open the record");
    uint64_t v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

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
    // The blend below loads whole registers of both, up to kLanes - 1 past the run.
    assert(fractions.size() >= static_cast<size_t>(n) + kLanes - 1);
    // Runs of pixels that read the same level(s) with the same filter share one kernel call;
    // the blend between two levels takes each pixel's own fraction.
    int i = 0;
    while (i < n) {
        const LevelChoice& c = choices[i];
        int end = i + 1;
        uint32_t anyFraction = c.fraction;
        const uint64_t levels = LevelPair(c);
        while (end < n && LevelPair(choices[end]) == levels && choices[end].filter == c.filter) {
            anyFraction |= choices[end].fraction;
            ++end;
        }
        const bool blend = anyFraction != 0;
        const int m = end - i;
        const AtKernel kernel = PickAt(IsLinear(c.filter), s.addressU, s.addressV);
        kernel(s, s.levels[c.level0], m, us + i, vs + i, out + i);
        if (blend) {
            uint32_t* other = second.data();
            int32_t* f = fractions.data();
            kernel(s, s.levels[c.level1], m, us + i, vs + i, other);
            for (int k = 0; k < m; ++k) f[k] = static_cast<int32_t>(choices[i + k].fraction);
            for (int k = 0; k < m; k += kLanes) {
                const __m128i r = LerpPixels(LoadPixels(out + i + k), LoadPixels(other + k), f + k);
                if (m - k >= kLanes) {
                    StorePixels(out + i + k, r);
                } else {
                    alignas(16) uint32_t last[kLanes];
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
