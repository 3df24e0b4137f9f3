#pragma once
// The packed ARGB helpers of packed_simd.h eight pixels at a time, for the AVX2 kernels only.
// Each 128-bit half does exactly what the SSE2 helper does for its four pixels, so the bytes
// are those of the SSE2 kernels.

#if defined(TESSALY_KERNELS_AVX2)

#include <immintrin.h>

#include <cstdint>

#define TESSALY_AVX2_HELPER inline __attribute__((target("avx2")))

namespace D3DReference {

// Two four-pixel vectors as one eight-pixel vector, low first.
TESSALY_AVX2_HELPER __m256i JoinPixels(__m128i low, __m128i high) { return _mm256_set_m128i(high, low); }

TESSALY_AVX2_HELPER void StorePixels8(uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// LerpLanes on sixteen lanes.
TESSALY_AVX2_HELPER __m256i LerpLanes8(__m256i a, __m256i b, __m256i f) {
    const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

// SpreadWeights per half: lo = {w0 x4, w1 x4 | w4 x4, w5 x4}, hi = {w2, w3 | w6, w7}, matching
// the pixels that the byte unpacks put in each half.
TESSALY_AVX2_HELPER void SpreadWeights8(__m256i v, __m256i& lo, __m256i& hi) {
    const __m256i p = _mm256_packs_epi32(v, v);
    const __m256i d = _mm256_unpacklo_epi16(p, p);
    lo = _mm256_unpacklo_epi32(d, d);
    hi = _mm256_unpackhi_epi32(d, d);
}

// BilerpPixels for eight pixels.
TESSALY_AVX2_HELPER __m256i BilerpPixels8(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i fx, __m256i fy) {
    const __m256i z = _mm256_setzero_si256();
    __m256i xlo, xhi, ylo, yhi;
    SpreadWeights8(fx, xlo, xhi);
    SpreadWeights8(fy, ylo, yhi);
    const __m256i lo = LerpLanes8(LerpLanes8(_mm256_unpacklo_epi8(tl, z), _mm256_unpacklo_epi8(tr, z), xlo),
                                  LerpLanes8(_mm256_unpacklo_epi8(bl, z), _mm256_unpacklo_epi8(br, z), xlo), ylo);
    const __m256i hi = LerpLanes8(LerpLanes8(_mm256_unpackhi_epi8(tl, z), _mm256_unpackhi_epi8(tr, z), xhi),
                                  LerpLanes8(_mm256_unpackhi_epi8(bl, z), _mm256_unpackhi_epi8(br, z), xhi), yhi);
    return _mm256_packus_epi16(lo, hi);
}

}  // namespace D3DReference

#undef TESSALY_AVX2_HELPER

#endif
