// The write stage: blending shaded pixels into the target through the colour write mask. One
// kernel per blend equation the engine uses, four pixels at a time where every pixel is live,
// and a general kernel for every other equation.

#include "platform/reference/spans/packed_simd.h"
#include "platform/reference/spans/pixel_ops.h"
#include "platform/reference/spans/row_prefetch.h"
#include "platform/reference/pipeline/rasterizer.h"
#include "platform/reference/spans/span_kernels.h"

TESSALY_KERNELS_BEGIN
namespace D3DReference {
namespace TESSALY_KERNEL_NS {
namespace {

// Per-channel saturating add, two channels per 16-bit lane: a lane that carries into bit 8
// is filled with ones.
inline uint32_t AddSaturatePacked(uint32_t a, uint32_t b) {
    const uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    const uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
    const uint32_t rbCarry = rb & 0x01000100u, agCarry = ag & 0x01000100u;
    const uint32_t rbOut = (rb | (rbCarry - (rbCarry >> 8))) & 0x00FF00FFu;
    const uint32_t agOut = (ag | (agCarry - (agCarry >> 8))) & 0x00FF00FFu;
    return rbOut | (agOut << 8);
}

// Source-alpha blending, the same arithmetic as BlendPixel for that pair.
inline uint32_t BlendSourceAlpha(uint32_t src, uint32_t dst) {
    const int32_t a = static_cast<int32_t>(src >> 24), inv = 255 - a;
    auto channel = [&](int shift) {
        const int32_t s = static_cast<int32_t>((src >> shift) & 255), d = static_cast<int32_t>((dst >> shift) & 255);
        return static_cast<uint32_t>(Sat(Mul255(s, a) + Mul255(d, inv))) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

enum class BlendKind { kReplace, kAdd, kSourceAlpha, kGeneral };

template <BlendKind K>
inline uint32_t BlendOne(const PixelState& ps, uint32_t src, uint32_t dst) {
    if constexpr (K == BlendKind::kReplace) {
        return src;
    } else if constexpr (K == BlendKind::kAdd) {
        return AddSaturatePacked(src, dst);
    } else if constexpr (K == BlendKind::kSourceAlpha) {
        return BlendSourceAlpha(src, dst);
    } else {
        return BlendPixel(ps.srcBlend, ps.destBlend, ps.blendOp, src, dst);
    }
}

template <BlendKind K>
inline __m128i BlendFour(__m128i src, __m128i dst) {
    if constexpr (K == BlendKind::kReplace) {
        return src;
    } else if constexpr (K == BlendKind::kAdd) {
        return _mm_adds_epu8(src, dst);
    } else {
        return BlendSourceAlphaPixels(src, dst);
    }
}

// Writes a span with blend equation K (kReplace: blending off; kAdd: ONE + ONE; kSourceAlpha:
// SRCALPHA + INVSRCALPHA or BOTHSRCALPHA; kGeneral: any other).
template <BlendKind K>
void WriteSpan(const PixelState& ps, int y, int xl, int xr, const uint32_t* src, const uint8_t* live, bool allLive) {
    uint32_t* row = ps.color + static_cast<size_t>(y) * ps.colorPitch + xl;
    const int n = xr - xl + 1;
    const uint32_t mask = ps.writeMask, keep = ~ps.writeMask, set = ps.setBits;
    if (y + 1 < ps.y1) PrefetchRow(row + ps.colorPitch, n);
    int i = 0;
    if (K != BlendKind::kGeneral && allLive) {
        const __m128i vmask = _mm_set1_epi32(static_cast<int>(mask));
        const __m128i vkeep = _mm_set1_epi32(static_cast<int>(keep));
        const __m128i vset = _mm_set1_epi32(static_cast<int>(set));
        for (; i + 4 <= n; i += 4) {
            const __m128i dst = LoadPixels(row + i);
            const __m128i c = BlendFour<K>(LoadPixels(src + i), dst);
            StorePixels(row + i,
                        _mm_or_si128(_mm_or_si128(_mm_and_si128(c, vmask), _mm_and_si128(dst, vkeep)), vset));
        }
    }
    for (; i < n; ++i) {
        if (!allLive && !live[i]) continue;
        const uint32_t dst = row[i];
        row[i] = (BlendOne<K>(ps, src[i], dst) & mask) | (dst & keep) | set;
    }
    if (ps.quantize) ps.quantize(row, n);
}

}  // namespace

WriteFn SelectWriteKernel(const PixelState& ps) {
    if (!ps.blend) return WriteSpan<BlendKind::kReplace>;
    if (ps.blendOp == D3DBLENDOP_ADD && ps.srcBlend == D3DBLEND_ONE && ps.destBlend == D3DBLEND_ONE) {
        return WriteSpan<BlendKind::kAdd>;
    }
    if (ps.blendOp == D3DBLENDOP_ADD && ((ps.srcBlend == D3DBLEND_SRCALPHA && ps.destBlend == D3DBLEND_INVSRCALPHA) ||
                                         ps.srcBlend == D3DBLEND_BOTHSRCALPHA)) {
        return WriteSpan<BlendKind::kSourceAlpha>;
    }
    return WriteSpan<BlendKind::kGeneral>;
}

}  // namespace TESSALY_KERNEL_NS
}  // namespace D3DReference
TESSALY_KERNELS_END
