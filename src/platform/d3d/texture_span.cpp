#include <cmath>
#include <vector>

#include "platform/d3d/texture_sampler.h"

namespace D3DReference {
namespace {

constexpr int kStepFractionBits = 16;
constexpr double kStepOne = static_cast<double>(1 << kStepFractionBits);
// Coordinates beyond this many texels would overflow the stepped positions.
constexpr double kMaxSpanTexels = 1.0e9;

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

void SampleLevelSpan(const Sampler& s, int level, DWORD filter, double u0, double du, double v0, double dv, int n,
                     uint32_t* out) {
    const SamplerLevel& l = s.levels[level];
    const bool linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
    const Axis ax = MakeAxis(u0, du, l.width, s.addressU, linear);
    const Axis ay = MakeAxis(v0, dv, l.height, s.addressV, linear);
    const uint32_t* texels = l.texels;
    const int width = l.width;
    if (!linear) {
        for (int i = 0; i < n; ++i) {
            const int64_t x = (ax.start + ax.step * i) >> kStepFractionBits;
            const int64_t y = (ay.start + ay.step * i) >> kStepFractionBits;
            const int tx = AddressAny(x, ax.size, ax.mask, ax.mode);
            out[i] = texels[AddressAny(y, ay.size, ay.mask, ay.mode) * width + tx];
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int64_t sx = (ax.start + ax.step * i) >> kStepFractionBits;
        const int64_t sy = (ay.start + ay.step * i) >> kStepFractionBits;
        const int64_t x0i = sx >> kFilterFractionBits, y0i = sy >> kFilterFractionBits;
        const uint32_t fx = static_cast<uint32_t>(sx & (kFilterOne - 1));
        const uint32_t fy = static_cast<uint32_t>(sy & (kFilterOne - 1));
        const int x0 = AddressAny(x0i, ax.size, ax.mask, ax.mode), x1 = AddressAny(x0i + 1, ax.size, ax.mask, ax.mode);
        const uint32_t* r0 = texels + AddressAny(y0i, ay.size, ay.mask, ay.mode) * width;
        const uint32_t* r1 = texels + AddressAny(y0i + 1, ay.size, ay.mask, ay.mode) * width;
        out[i] = LerpPacked(LerpPacked(r0[x0], r0[x1], fx), LerpPacked(r1[x0], r1[x1], fx), fy);
    }
}

}  // namespace

void SampleAffineSpan(const Sampler& s, const LevelChoice& choice, double u0, double du, double v0, double dv, int n,
                      uint32_t* out) {
    const double reach = std::fabs(u0) + std::fabs(du) * n + std::fabs(v0) + std::fabs(dv) * n;
    const double size = static_cast<double>(s.levels[0].width + s.levels[0].height);
    if (!(reach * size < kMaxSpanTexels)) {
        // Far outside any sensible range: sample each pixel the slow way.
        for (int i = 0; i < n; ++i) {
            const float u = static_cast<float>(u0 + du * i), v = static_cast<float>(v0 + dv * i);
            const uint32_t c0 = SampleLevel(s, choice.level0, choice.filter, u, v);
            out[i] = choice.fraction == 0 ? c0
                                          : LerpPacked(c0, SampleLevel(s, choice.level1, choice.filter, u, v),
                                                       choice.fraction);
        }
        return;
    }
    SampleLevelSpan(s, choice.level0, choice.filter, u0, du, v0, dv, n, out);
    if (choice.fraction == 0) return;
    thread_local std::vector<uint32_t> second;
    if (second.size() < static_cast<size_t>(n)) second.resize(static_cast<size_t>(n));
    SampleLevelSpan(s, choice.level1, choice.filter, u0, du, v0, dv, n, second.data());
    for (int i = 0; i < n; ++i) out[i] = LerpPacked(out[i], second[static_cast<size_t>(i)], choice.fraction);
}

}  // namespace D3DReference
