// Bilinear sampling at per-pixel coordinates on wrapped power-of-two levels: the four- and
// eight-pixel kernels must give the bytes of the per-pixel sampler for any coordinate,
// negative ones, ones just below a whole number and ones out of range included, in blocks
// with and without a footprint that wraps to the first column.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/reference/reference.h"
#include "platform/reference/spans/span_kernels.h"
#include "platform/reference/spans/texture_sampler.h"

// The AVX2 twin of the kernels span_kernels.h declares for SSE2.
namespace D3DReference::Avx2 {
void SampleSpanAt(const Sampler& s, const LevelChoice* choices, int n, const float* us, const float* vs,
                  uint32_t* out);
}  // namespace D3DReference::Avx2

namespace {

using D3DReference::LevelChoice;
using D3DReference::Sampler;
using SpanAt = void (*)(const Sampler&, const LevelChoice*, int, const float*, const float*, uint32_t*);

struct Level {
    int width, height;
};

TEST(WrapSampling, SpanKernelsMatchThePerPixelSamplerForAnyCoordinate) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Each coordinate is tried for u and for v against every other, in every lane position.
    const std::vector<float> coords = {0.0f,       -0.0f,     0.5f,       0.999999f, 1.0f,       -1.0f,    -1e-9f,
                                       -1e-30f,    -1e-45f,   -0.25f,     -0.5f,     -0.75f,     -3.75f,   -3.999999f,
                                       -12345.67f, 12345.67f, -999999.9f, 999999.9f, -1e6f,      1e6f,     -3e9f,
                                       3e9f,       inf,       -inf,       nan,       0.0078125f, -0.0078125f};
    // 2 and 4 wide: texel pairs read as one element, except where a footprint wraps to column 0.
    const Level levels[] = {{.width = 64, .height = 32}, {.width = 1, .height = 1}, {.width = 256, .height = 4},
                            {.width = 2, .height = 8}, {.width = 4, .height = 4}};
    const bool avx2 = D3DReference::SetKernelInstructionSet(D3DReference::KernelInstructionSet::kAvx2) ==
                      D3DReference::KernelInstructionSet::kAvx2;
    std::vector<SpanAt> kernels = {D3DReference::Sse2::SampleSpanAt};
    if (avx2) kernels.push_back(D3DReference::Avx2::SampleSpanAt);
    for (const Level& size : levels) {
        std::vector<uint32_t> texels(static_cast<size_t>(size.width) * size.height);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint32_t>(i * 2654435761u) | 0x01010101u;
        Sampler s;
        s.levelCount = 1;
        s.levels[0] = {texels.data(), size.width, size.height, static_cast<float>(size.width),
                       static_cast<float>(size.height), 0};
        while ((1 << s.levels[0].widthShift) < size.width) ++s.levels[0].widthShift;
        s.magFilter = s.minFilter = D3DTEXF_LINEAR;
        std::vector<float> us, vs;
        for (float u : coords) {
            for (float v : coords) {
                us.push_back(u);
                vs.push_back(v);
            }
        }
        const int n = static_cast<int>(us.size());
        us.resize(us.size() + D3DReference::kSpanPadding, nan);  // padding lanes hold anything
        vs.resize(vs.size() + D3DReference::kSpanPadding, -inf);
        std::vector<LevelChoice> choices(static_cast<size_t>(n));
        for (LevelChoice& c : choices) c.filter = D3DTEXF_LINEAR;
        for (size_t k = 0; k < kernels.size(); ++k) {
            // Every start offset, so each coordinate meets each lane of a block.
            for (int skip = 0; skip < 8; ++skip) {
                std::vector<uint32_t> out(static_cast<size_t>(n) + D3DReference::kSpanPadding);
                kernels[k](s, choices.data(), n - skip, us.data() + skip, vs.data() + skip, out.data());
                for (int i = 0; i < n - skip; ++i) {
                    const float u = us[static_cast<size_t>(skip + i)], v = vs[static_cast<size_t>(skip + i)];
                    ASSERT_EQ(out[static_cast<size_t>(i)], D3DReference::SampleLinear(s, s.levels[0], u, v))
                        << (k ? "AVX2" : "SSE2") << " " << size.width << "x" << size.height << " u " << u << " v "
                        << v;
                }
            }
        }
    }
}

}  // namespace
