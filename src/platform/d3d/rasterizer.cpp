/*
 * Turns triangles, edges and points into horizontal pixel spans and passes each span through the
 * shade and write kernels held in PixelState. Filled triangles are split among threads by row
 * bands. Edges and points take no part number, so one call draws all their rows as one-pixel
 * spans.
 */
#include "platform/d3d/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/d3d/texture_sampler.h"

// The traversal stage: which pixels of each row a triangle covers, which thread owns each row,
// and the wireframe and point fill modes. Shading and writing are the per-draw span kernels.

namespace D3DReference {
namespace {

struct RowScratch {
    std::vector<uint32_t> src;
    std::vector<uint8_t> live;
};

RowScratch& Scratch(size_t width) {
    // One buffer per thread that only grows, so parts can shade at the same time without sharing.
    // Its contents are left over from the previous span, and the next call on this thread reuses
    // it.
    thread_local RowScratch scratch;
    width += kSpanPadding;
    if (scratch.src.size() < width) {
        scratch.src.resize(width);
        scratch.live.resize(width);
    }
    return scratch;
}

void ShadeAndWrite(const PixelState& ps, const TriangleSetup& t, int y, int xl, int xr) {
    RowScratch& s = Scratch(static_cast<size_t>(xr - xl + 1));
    const int alive = ps.shade[t.perspective ? 1 : 0](ps, t, y, xl, xr, s.src.data(), s.live.data());
    if (alive == 0) return;
    // The last argument is true when every pixel of the span survived shading. For xl 4 and xr 7
    // that means alive is 4.
    ps.write(ps, y, xl, xr, s.src.data(), s.live.data(), alive == xr - xl + 1);
}

void PlotPixel(const PixelState& ps, const TriangleSetup& t, int x, int y) {
    if (x < ps.x0 || x >= ps.x1 || y < ps.y0 || y >= ps.y1) return;
    ShadeAndWrite(ps, t, y, x, x);
}

}  // namespace

void Rasterizer::FillTriangles(const PixelState& ps, const TriangleSetup* tris, size_t count, int part, int parts) {
    for (size_t n = 0; n < count; ++n) {
        const TriangleSetup& t = tris[n];
        for (int y = t.yMin; y <= t.yMax; ++y) {
            if (parts > 1 && (y / kRowBand) % parts != part) {
                // The loop's ++y then lands on the first row of the next band. If kRowBand were 8,
                // row 10 would become 15 and continue at 16.
                y = (y / kRowBand + 1) * kRowBand - 1;  // skip to the end of this band
                continue;
            }
            // Only columns are clipped here; rows run from yMin to yMax as given.
            int64_t lo = ps.x0, hi = ps.x1 - 1;
            bool empty = false;
            for (int e = 0; e < 3; ++e) {
                const int64_t a = t.edgeA[e];
                const int64_t c = t.edgeB[e] * y + t.edgeC[e];
                if (a > 0) {
                    // Each edge keeps the whole x where a * x + c > 0, with zero itself outside.
                    // For a = 2, c = -6 the span starts at 4; for a = -2, c = 7 it ends at 3.
                    lo = std::max(lo, FloorDiv(-c, a) + 1);
                } else if (a < 0) {
                    hi = std::min(hi, CeilDiv(c, -a) - 1);
                } else if (c <= 0) {
                    // A horizontal edge does not depend on x, so it accepts or rejects the whole
                    // row.
                    empty = true;
                }
            }
            if (empty || lo > hi) continue;
            ShadeAndWrite(ps, t, y, static_cast<int>(lo), static_cast<int>(hi));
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
        // Stepping along the longer axis moves at most one pixel per step, leaving no gaps. From
        // (0,0) to (4,2) it takes 4 steps and plots (0,0), (1,1), (2,1) and (3,2).
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        int lastX = INT32_MIN, lastY = INT32_MIN;
        // The end point belongs to the next edge.
        for (int i = 0; i < std::max(steps, 1); ++i) {
            const float t = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
            const int x = static_cast<int>(std::floor(a.x + dx * t + 0.5f));
            const int y = static_cast<int>(std::floor(a.y + dy * t + 0.5f));
            // Steps shorter than a pixel can round to the same place, and plotting it twice would
            // blend it twice.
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
        // Rounds to the nearest pixel as DrawEdges does, so a point lands where an edge from that
        // vertex starts.
        PlotPixel(ps, tri, static_cast<int>(std::floor(v[i].x + 0.5f)), static_cast<int>(std::floor(v[i].y + 0.5f)));
    }
}

}  // namespace D3DReference
