#pragma once
// The level-of-detail logarithm. It is our own rather than the C library's so that it runs in
// vector registers and gives the same bits in every build: the exponent plus an odd series for
// the mantissa, exact at powers of two and within a few units in the last place elsewhere.

#include <emmintrin.h>

namespace D3DReference {

namespace Log2Series {
// 2 / ln 2 times 1, 1/3, 1/5, 1/7, 1/9: log2(m) = sum c_k t^k with t = (m - 1) / (m + 1).
constexpr float kC1 = 2.8853900817779268f;
constexpr float kC3 = 0.9617966939259756f;
constexpr float kC5 = 0.5770780163555854f;
constexpr float kC7 = 0.4121985831111324f;
constexpr float kC9 = 0.3205988979753252f;
constexpr float kSqrt2 = 1.41421356f;
}  // namespace Log2Series

// log2 of four floats; lanes that are not > 0 (zero, negative, NaN) give -infinity.
inline __m128 Log2Lanes(__m128 r) {
    using namespace Log2Series;
    const __m128i bits = _mm_castps_si128(r);
    __m128i e = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
    const __m128i mantissa = _mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF));
    __m128 m = _mm_castsi128_ps(_mm_or_si128(mantissa, _mm_set1_epi32(0x3F800000)));  // [1, 2)
    // Above sqrt 2, halve the mantissa so t stays within +-0.172 and five terms are plenty.
    const __m128 high = _mm_cmpge_ps(m, _mm_set1_ps(kSqrt2));
    m = _mm_or_ps(_mm_and_ps(high, _mm_mul_ps(m, _mm_set1_ps(0.5f))), _mm_andnot_ps(high, m));
    e = _mm_sub_epi32(e, _mm_castps_si128(high));  // high lanes are -1
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 t = _mm_div_ps(_mm_sub_ps(m, one), _mm_add_ps(m, one));
    const __m128 t2 = _mm_mul_ps(t, t);
    __m128 p = _mm_add_ps(_mm_set1_ps(kC7), _mm_mul_ps(t2, _mm_set1_ps(kC9)));
    p = _mm_add_ps(_mm_set1_ps(kC5), _mm_mul_ps(t2, p));
    p = _mm_add_ps(_mm_set1_ps(kC3), _mm_mul_ps(t2, p));
    p = _mm_add_ps(_mm_set1_ps(kC1), _mm_mul_ps(t2, p));
    const __m128 log = _mm_add_ps(_mm_cvtepi32_ps(e), _mm_mul_ps(t, p));
    const __m128 positive = _mm_cmpgt_ps(r, _mm_setzero_ps());
    const __m128 minusInf = _mm_set1_ps(-__builtin_huge_valf());
    return _mm_or_ps(_mm_and_ps(positive, log), _mm_andnot_ps(positive, minusInf));
}

// The same logarithm for one value, through the same lane operations.
inline float Log2Scalar(float r) { return _mm_cvtss_f32(Log2Lanes(_mm_set1_ps(r))); }

}  // namespace D3DReference
