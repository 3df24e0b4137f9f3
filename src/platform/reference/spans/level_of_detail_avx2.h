#pragma once
// The level-of-detail logarithm and level choice of fast_log2.h and level_of_detail.h eight
// quads at a time, for the AVX2 kernels only. Every lane does the float and integer operations
// of the four-lane versions in the same order, so the choices are theirs bit for bit.

#if defined(TESSALY_KERNELS_AVX2)

#include <immintrin.h>

#include <cstdint>

#include "platform/reference/spans/fast_log2.h"
#include "platform/reference/spans/texture_sampler.h"

#define TESSALY_AVX2_HELPER inline __attribute__((target("avx2")))

namespace D3DReference {

// Log2Lanes on eight floats.
TESSALY_AVX2_HELPER __m256 Log2Lanes8(__m256 r) {
    using namespace Log2Series;
    const __m256i bits = _mm256_castps_si256(r);
    __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
    const __m256i mantissa = _mm256_and_si256(bits, _mm256_set1_epi32(0x007FFFFF));
    __m256 m = _mm256_castsi256_ps(_mm256_or_si256(mantissa, _mm256_set1_epi32(0x3F800000)));
    const __m256 high = _mm256_cmp_ps(m, _mm256_set1_ps(kSqrt2), _CMP_GE_OQ);
    m = _mm256_or_ps(_mm256_and_ps(high, _mm256_mul_ps(m, _mm256_set1_ps(0.5f))), _mm256_andnot_ps(high, m));
    e = _mm256_sub_epi32(e, _mm256_castps_si256(high));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 t = _mm256_div_ps(_mm256_sub_ps(m, one), _mm256_add_ps(m, one));
    const __m256 t2 = _mm256_mul_ps(t, t);
    __m256 p = _mm256_add_ps(_mm256_set1_ps(kC7), _mm256_mul_ps(t2, _mm256_set1_ps(kC9)));
    p = _mm256_add_ps(_mm256_set1_ps(kC5), _mm256_mul_ps(t2, p));
    p = _mm256_add_ps(_mm256_set1_ps(kC3), _mm256_mul_ps(t2, p));
    p = _mm256_add_ps(_mm256_set1_ps(kC1), _mm256_mul_ps(t2, p));
    const __m256 log = _mm256_add_ps(_mm256_cvtepi32_ps(e), _mm256_mul_ps(t, p));
    const __m256 positive = _mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 minusInf = _mm256_set1_ps(-__builtin_huge_valf());
    return _mm256_or_ps(_mm256_and_ps(positive, log), _mm256_andnot_ps(positive, minusInf));
}

// Levels clamped to [base, last], as the four-lane clamp does.
TESSALY_AVX2_HELPER __m256i ClampLevels8(__m256i l, __m256i base, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(l, base), last);
}

static_assert(sizeof(LevelChoice) == 16, "a level choice fills one 128-bit lane");

// The choices of ChooseLevelsLanes (level_of_detail.h) for eight quads, written as the sixteen pixels they cover
// (both pixels of a quad row take the quad's choice), built in registers.
TESSALY_AVX2_HELPER void ChooseQuadPixels8(const Sampler& s, __m256 lod, LevelChoice* pixels) {
    const __m256 lambda = _mm256_min_ps(_mm256_set1_ps(static_cast<float>(kMaxTextureLevels)),
                                        _mm256_add_ps(lod, _mm256_set1_ps(s.lodBias)));
    const __m256i minified = _mm256_castps_si256(_mm256_cmp_ps(lambda, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256i base = _mm256_set1_epi32(s.baseLevel), last = _mm256_set1_epi32(s.levelCount - 1);
    __m256i level0 = base, level1 = base, fraction = _mm256_setzero_si256();
    if (s.mipFilter == D3DTEXF_POINT) {
        level0 = level1 = ClampLevels8(_mm256_cvttps_epi32(_mm256_add_ps(lambda, _mm256_set1_ps(0.5f))), base, last);
    } else if (s.mipFilter != D3DTEXF_NONE) {
        const __m256i l0 = _mm256_cvttps_epi32(lambda);
        const __m256i f = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(lambda, _mm256_cvtepi32_ps(l0)),
                                                            _mm256_set1_ps(static_cast<float>(kFilterOne))));
        level0 = ClampLevels8(l0, base, last);
        level1 = ClampLevels8(_mm256_add_epi32(l0, _mm256_set1_epi32(1)), base, last);
        fraction = _mm256_andnot_si256(_mm256_cmpeq_epi32(level0, level1), f);
    }
    // Magnified lanes take the base level and the magnification filter, with no blend.
    level0 = _mm256_blendv_epi8(base, level0, minified);
    level1 = _mm256_blendv_epi8(base, level1, minified);
    fraction = _mm256_and_si256(fraction, minified);
    const __m256i filter = _mm256_blendv_epi8(_mm256_set1_epi32(static_cast<int>(s.magFilter)),
                                              _mm256_set1_epi32(static_cast<int>(s.minFilter)), minified);
    // {level0, level1, fraction, filter} per quad: quads 0-3 in the low halves, 4-7 in the high.
    const __m256i levelsLow = _mm256_unpacklo_epi32(level0, level1), levelsHigh = _mm256_unpackhi_epi32(level0, level1);
    const __m256i restLow = _mm256_unpacklo_epi32(fraction, filter), restHigh = _mm256_unpackhi_epi32(fraction, filter);
    const __m256i quads[4] = {_mm256_unpacklo_epi64(levelsLow, restLow), _mm256_unpackhi_epi64(levelsLow, restLow),
                              _mm256_unpacklo_epi64(levelsHigh, restHigh), _mm256_unpackhi_epi64(levelsHigh, restHigh)};
    auto* to = reinterpret_cast<__m256i*>(pixels);
    for (int k = 0; k < 4; ++k) {
        _mm256_storeu_si256(to + k, _mm256_permute2x128_si256(quads[k], quads[k], 0x00));
        _mm256_storeu_si256(to + 4 + k, _mm256_permute2x128_si256(quads[k], quads[k], 0x11));
    }
}

}  // namespace D3DReference

#undef TESSALY_AVX2_HELPER

#endif
