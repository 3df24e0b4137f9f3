/*
 * Turns set-up triangles, polygon edges and vertices into row spans, and passes each span through
 * the draw's shade kernel and then its write kernel. Filled triangles arrive a tile at a time and
 * are cut to it, while edges and points become one-pixel spans tested against the scissor. Both
 * routes share a scratch row kept per thread, so threads can fill different tiles at once.
 */
#include "platform/reference/pipeline/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/reference/spans/texture_sampler.h"

// The traversal stage: which pixels of each row of a tile a triangle covers, and the wireframe
// and point fill modes. Shading and writing are the per-draw span kernels.

namespace D3DReference {
namespace {

struct RowScratch {
    std::vector<uint32_t> src;
    std::vector<uint8_t> live;
};

// The buffers only grow and keep the previous span's contents; the next call on the same thread
// hands out the same ones.
RowScratch& Scratch(size_t width) {
    thread_local RowScratch scratch;
    width += kSpanPadding;
    if (scratch.src.size() < width) {
        scratch.src.resize(width);
        scratch.live.resize(width);
    }
    return scratch;
}

void ShadeAndWrite(const PixelState& ps, const TriangleSetup& t, const RowSpan& span) {
    RowScratch& s = Scratch(static_cast<size_t>(span.xr - span.xl + 1));
    const int alive = ps.shade[t.perspective ? 1 : 0](ps, t, span, s.src.data(), s.live.data());
    if (alive == 0) return;
    // Span ends are inclusive: xl = 10, xr = 13 is four pixels, so the all-live flag needs alive
    // == 4.
    ps.write(ps, span.y, span.xl, span.xr, s.src.data(), s.live.data(), alive == span.xr - span.xl + 1);
}

void PlotPixel(const PixelState& ps, const TriangleSetup& t, int x, int y) {
    if (x < ps.x0 || x >= ps.x1 || y < ps.y0 || y >= ps.y1) return;
    ShadeAndWrite(ps, t, RowSpan{y, x, x, x, x});
}

}  // namespace

void Rasterizer::FillRect(const PixelState& ps, const TriangleSetup* tris, const uint32_t* list, size_t count, int x0,
                          int y0, int x1, int y1) {
    for (size_t n = 0; n < count; ++n) {
        const TriangleSetup& t = tris[list[n]];
        const int yEnd = std::min(t.yMax, y1 - 1);
        for (int y = std::max(t.yMin, y0); y <= yEnd; ++y) {
            // The row's extent within the scissor, before the tile cuts it.
            int lo = 0, hi = 0;
            if (!RowExtent(t, y, ps.x0, ps.x1 - 1, lo, hi)) continue;
            // With lo = 5, hi = 40 and tile columns 32 to 63, this draws 32..40 but still steps
            // attributes from 5.
            const RowSpan span{y, lo, hi, std::max(lo, x0), std::min(hi, x1 - 1)};
            if (span.xl > span.xr) continue;
            ShadeAndWrite(ps, t, span);
        }
    }
}

void Rasterizer::DrawEdges(const PixelState& ps, const TriangleSetup& tri, const ScreenVertex* v, int n,
                           const bool* edgeDrawn) {
    for (int e = 0; e < n; ++e) {
        if (!edgeDrawn[e]) continue;
        const ScreenVertex& a = v[e];
        const ScreenVertex& b = v[(e + 1) % n];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        // Steps can be shorter than a pixel: x = 0.6 then 1.2 both round to 1, and plotting twice
        // would blend twice.
        int lastX = INT32_MIN, lastY = INT32_MIN;
        // The end point belongs to the next edge.
        for (int i = 0; i < std::max(steps, 1); ++i) {
            const float t = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
            const int x = static_cast<int>(std::floor(a.x + dx * t + 0.5f));
            const int y = static_cast<int>(std::floor(a.y + dy * t + 0.5f));
            if (x == lastX && y == lastY) continue;
            lastX = x;
            lastY = y;
            PlotPixel(ps, tri, x, y);
        }
    }
}

void Rasterizer::DrawPoints(const PixelState& ps, const TriangleSetup& tri, const ScreenVertex* v, int n,
                            const bool* vertexDrawn) {
    for (int i = 0; i < n; ++i) {
        if (!vertexDrawn[i]) continue;
        // Floor, not a plain cast, rounds negatives correctly: -0.7 gives -1, where truncation
        // would give column 0.
        PlotPixel(ps, tri, static_cast<int>(std::floor(v[i].x + 0.5f)), static_cast<int>(std::floor(v[i].y + 0.5f)));
    }
}

}  // namespace D3DReference
