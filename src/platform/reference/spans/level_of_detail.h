#pragma once
// The level choice of ChooseLevels, four quads at a time.

#include <emmintrin.h>

#include <cstdint>

#include "platform/reference/spans/texture_sampler.h"

namespace D3DReference {

// ChooseLevels for four levels of detail at once: the same float operations per lane.
inline void ChooseLevelsLanes(const Sampler& s, __m128 lod, LevelChoice* out) {
    // min(16, x) keeps a NaN, as the scalar "if (lambda > 16)" does.
    const __m128 lambda = _mm_min_ps(_mm_set1_ps(static_cast<float>(kMaxTextureLevels)),
                                     _mm_add_ps(lod, _mm_set1_ps(s.lodBias)));
    const int minified = _mm_movemask_ps(_mm_cmpgt_ps(lambda, _mm_setzero_ps()));
    alignas(16) int32_t level0[4], level1[4], fraction[4] = {0, 0, 0, 0};
    const __m128i base = _mm_set1_epi32(s.baseLevel), last = _mm_set1_epi32(s.levelCount - 1);
    // Clamp to [base, last] without SSE4.1's min and max.
    auto clamp = [&](__m128i l) {
        const __m128i low = _mm_cmplt_epi32(l, base);
        l = _mm_or_si128(_mm_and_si128(low, base), _mm_andnot_si128(low, l));
        const __m128i highMask = _mm_cmpgt_epi32(l, last);
        return _mm_or_si128(_mm_and_si128(highMask, last), _mm_andnot_si128(highMask, l));
    };
    // Only minified lanes (0 < lambda <= 16) use these, so truncation is floor.
    if (s.mipFilter == D3DTEXF_POINT) {
        const __m128i l = clamp(_mm_cvttps_epi32(_mm_add_ps(lambda, _mm_set1_ps(0.5f))));
        _mm_store_si128(reinterpret_cast<__m128i*>(level0), l);
        _mm_store_si128(reinterpret_cast<__m128i*>(level1), l);
    } else if (s.mipFilter == D3DTEXF_NONE) {
        _mm_store_si128(reinterpret_cast<__m128i*>(level0), base);
        _mm_store_si128(reinterpret_cast<__m128i*>(level1), base);
    } else {
        const __m128i l0 = _mm_cvttps_epi32(lambda);
        const __m128i f = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(lambda, _mm_cvtepi32_ps(l0)),
                                                      _mm_set1_ps(static_cast<float>(kFilterOne))));
        const __m128i c0 = clamp(l0), c1 = clamp(_mm_add_epi32(l0, _mm_set1_epi32(1)));
        _mm_store_si128(reinterpret_cast<__m128i*>(level0), c0);
        _mm_store_si128(reinterpret_cast<__m128i*>(level1), c1);
        _mm_store_si128(reinterpret_cast<__m128i*>(fraction), _mm_andnot_si128(_mm_cmpeq_epi32(c0, c1), f));
    }
    for (int k = 0; k < 4; ++k) {
        LevelChoice& c = out[k];
        if ((minified >> k) & 1) {
            c.level0 = level0[k];
            c.level1 = level1[k];
            c.fraction = static_cast<uint32_t>(fraction[k]);
            c.filter = s.minFilter;
        } else {
            c.level0 = c.level1 = s.baseLevel;
            c.fraction = 0;
            c.filter = s.magFilter;
        }
    }
}

}  // namespace D3DReference
