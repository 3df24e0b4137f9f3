#pragma once
// Packed ARGB arithmetic four pixels at a time on SSE2 (the x86-64 baseline), one 16-bit lane
// per channel. Every helper gives exactly the bytes of its scalar counterpart, so the picture
// never depends on which path drew it.

#include <emmintrin.h>

#include <cstdint>

namespace D3DReference {

inline __m128i LoadPixels(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StorePixels(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// a * b / 255 rounded to nearest per lane (Mul255), for lanes in 0..255.
inline __m128i Mul255Lanes(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// (a * (256 - f) + b * f) >> 8 per lane (LerpPacked), f in 0..256: every term fits 16 bits.
inline __m128i LerpLanes(__m128i a, __m128i b, __m128i f) {
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
}

// Four 32-bit weights spread over the channel lanes: {w0 x4, w1 x4} and {w2 x4, w3 x4}.
inline void SpreadWeights(__m128i v, __m128i& lo, __m128i& hi) {
    const __m128i p = _mm_packs_epi32(v, v);
    const __m128i d = _mm_unpacklo_epi16(p, p);
    lo = _mm_unpacklo_epi32(d, d);
    hi = _mm_unpackhi_epi32(d, d);
}

inline void SpreadWeights(const int32_t* w, __m128i& lo, __m128i& hi) {
    SpreadWeights(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), lo, hi);
}

// Four pixels of a * b (per channel, Mul255).
inline __m128i ModulatePixels(__m128i a, __m128i b) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = Mul255Lanes(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z));
    const __m128i hi = Mul255Lanes(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z));
    return _mm_packus_epi16(lo, hi);
}

// Four pixels of a + (b - a) * f / 256 with a weight per pixel (LerpPacked).
inline __m128i LerpPixels(__m128i a, __m128i b, const int32_t* f) {
    const __m128i z = _mm_setzero_si128();
    __m128i flo, fhi;
    SpreadWeights(f, flo, fhi);
    const __m128i lo = LerpLanes(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z), flo);
    const __m128i hi = LerpLanes(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z), fhi);
    return _mm_packus_epi16(lo, hi);
}

// Four bilinear samples from their texels (top-left, top-right, bottom-left, bottom-right) and
// 8-bit weights: rows first, then between the rows, as SampleLinear does.
inline __m128i BilerpPixels(__m128i tl, __m128i tr, __m128i bl, __m128i br, __m128i fx, __m128i fy) {
    const __m128i z = _mm_setzero_si128();
    __m128i xlo, xhi, ylo, yhi;
    SpreadWeights(fx, xlo, xhi);
    SpreadWeights(fy, ylo, yhi);
    const __m128i lo = LerpLanes(LerpLanes(_mm_unpacklo_epi8(tl, z), _mm_unpacklo_epi8(tr, z), xlo),
                                 LerpLanes(_mm_unpacklo_epi8(bl, z), _mm_unpacklo_epi8(br, z), xlo), ylo);
    const __m128i hi = LerpLanes(LerpLanes(_mm_unpackhi_epi8(tl, z), _mm_unpackhi_epi8(tr, z), xhi),
                                 LerpLanes(_mm_unpackhi_epi8(bl, z), _mm_unpackhi_epi8(br, z), xhi), yhi);
    return _mm_packus_epi16(lo, hi);
}

// Four pixels of src * srcAlpha + dst * (1 - srcAlpha), saturated (BlendSourceAlpha).
inline __m128i BlendSourceAlphaPixels(__m128i src, __m128i dst) {
    const __m128i z = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    auto half = [&](__m128i s, __m128i d) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        return _mm_add_epi16(Mul255Lanes(s, a), Mul255Lanes(d, _mm_sub_epi16(full, a)));
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(src, z), _mm_unpacklo_epi8(dst, z)),
                            half(_mm_unpackhi_epi8(src, z), _mm_unpackhi_epi8(dst, z)));
}

}  // namespace D3DReference
