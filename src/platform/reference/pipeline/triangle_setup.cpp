// The set-up stage: snapping a screen-space triangle to the 1/256-pixel grid, culling, the
// integer edge functions with the top-left rule, and the attribute planes.

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "platform/reference/pipeline/rasterizer.h"

namespace D3DReference {
namespace {

constexpr float kSubpixelScale = static_cast<float>(1 << kSubpixelBits);
// Beyond this a coordinate cannot come from a clipped vertex; such triangles are dropped.
constexpr double kMaxScreenCoord = 1 << 20;

// std::llrint in one instruction: the conversion rounds by the current mode, as llrint does,
// without the library call (the coordinates are bounded above).
inline int64_t RoundToInt64(double x) { return _mm_cvtsd_si64(_mm_set_sd(x)); }

}  // namespace

bool Rasterizer::Setup(const PixelState& ps, const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                       TriangleSetup& out, const ScreenVertex* flatFrom) {
    const ScreenVertex* p[3] = {&v0, &v1, &v2};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        const double x = static_cast<double>(p[i]->x) * kSubpixelScale;
        const double y = static_cast<double>(p[i]->y) * kSubpixelScale;
        if (!(std::fabs(x) < kMaxScreenCoord * kSubpixelScale) || !(std::fabs(y) < kMaxScreenCoord * kSubpixelScale)) {
            return false;
        }
        X[i] = RoundToInt64(x);
        Y[i] = RoundToInt64(y);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return false;
    // Positive area is clockwise on screen (y grows downwards).
    if (ps.cull == D3DCULL_CCW && area < 0) return false;
    if (ps.cull == D3DCULL_CW && area > 0) return false;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    const int64_t one = 1 << kSubpixelBits;
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const int64_t yMin = std::max<int64_t>(CeilDiv(minY, one), ps.y0);
    const int64_t yMax = std::min<int64_t>(FloorDiv(maxY, one), ps.y1 - 1);
    if (yMin > yMax) return false;
    if (CeilDiv(minX, one) > ps.x1 - 1 || FloorDiv(maxX, one) < ps.x0) return false;
    // Empty (xMin > xMax) for a sliver between two pixel centres, which fills nothing.
    out.xMin = static_cast<int>(std::max<int64_t>(CeilDiv(minX, one), ps.x0));
    out.xMax = static_cast<int>(std::min<int64_t>(FloorDiv(maxX, one), ps.x1 - 1));
    out.yMin = static_cast<int>(yMin);
    out.pixels = static_cast<float>(area) / (2.0f * kSubpixelScale * kSubpixelScale);
    out.yMax = static_cast<int>(yMax);

    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // Top edges run exactly horizontally to the right, left edges upwards.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        out.edgeA[e] = -dy * one;
        out.edgeB[e] = dx * one;
        out.edgeC[e] = dy * X[a] - dx * Y[a] + (topLeft ? 1 : 0);
    }

    // Attribute planes through the snapped positions.
    const float fx0 = static_cast<float>(X[0]) / kSubpixelScale, fy0 = static_cast<float>(Y[0]) / kSubpixelScale;
    const float d1x = static_cast<float>(X[1] - X[0]) / kSubpixelScale;
    const float d1y = static_cast<float>(Y[1] - Y[0]) / kSubpixelScale;
    const float d2x = static_cast<float>(X[2] - X[0]) / kSubpixelScale;
    const float d2y = static_cast<float>(Y[2] - Y[0]) / kSubpixelScale;
    const float invDet = 1.0f / (d1x * d2y - d2x * d1y);
    auto plane = [&](float a0, float a1, float a2, float& base, float& ddx, float& ddy) {
        const float da1 = a1 - a0, da2 = a2 - a0;
        base = a0;
        ddx = (da1 * d2y - da2 * d1y) * invDet;
        ddy = (da2 * d1x - da1 * d2x) * invDet;
    };
    out.refX = fx0;
    out.refY = fy0;
    plane(p[0]->z, p[1]->z, p[2]->z, out.z0, out.dzdx, out.dzdy);
    plane(p[0]->rhw, p[1]->rhw, p[2]->rhw, out.q0, out.dqdx, out.dqdy);
    out.perspective = !(p[0]->rhw == p[1]->rhw && p[1]->rhw == p[2]->rhw);
    for (int k = 0; k < kAttrCount; ++k) {
        if (out.perspective) {
            plane(p[0]->attr[k] * p[0]->rhw, p[1]->attr[k] * p[1]->rhw, p[2]->attr[k] * p[2]->rhw, out.a0[k],
                  out.dadx[k], out.dady[k]);
        } else {
            plane(p[0]->attr[k], p[1]->attr[k], p[2]->attr[k], out.a0[k], out.dadx[k], out.dady[k]);
        }
    }
    if (ps.flat) {
        // Flat shading takes the colours of the first vertex as given.
        const ScreenVertex& first = flatFrom ? *flatFrom : v0;
        for (int k = kAttrDiffuseR; k <= kAttrSpecularB; ++k) out.a0[k] = first.attr[k];
    }
    // Constant colours (all vertices alike, or flat) are converted once per span, not per pixel.
    out.constantColors = !out.perspective;
    for (int k = kAttrDiffuseR; k <= kAttrSpecularB && out.constantColors; ++k) {
        out.constantColors = out.dadx[k] == 0.0f && out.dady[k] == 0.0f;
    }
    if (out.perspective && !ps.flat) {
        // Alike whole-number colours come back from the perspective divide within far less than
        // half a step of themselves, so each pixel would round to the vertices' value anyway.
        bool alike = true;
        for (int k = kAttrDiffuseR; k <= kAttrSpecularB && alike; ++k) {
            const float c = p[0]->attr[k];
            alike = c == p[1]->attr[k] && c == p[2]->attr[k] && c >= 0.0f && c <= 255.0f &&
                    c == static_cast<float>(static_cast<int>(c));
        }
        if (alike) {
            for (int k = kAttrDiffuseR; k <= kAttrSpecularB; ++k) out.a0[k] = p[0]->attr[k];
            out.constantColors = true;
        }
    }
    out.lod = 0.0f;
    if (ps.textured && !out.perspective) {
        const float tw = ps.sampler.levels[0].fwidth, th = ps.sampler.levels[0].fheight;
        out.lod = LodOf(out.dadx[kAttrU] * tw, out.dadx[kAttrV] * th, out.dady[kAttrU] * tw, out.dady[kAttrV] * th);
    }
    return true;
}

}  // namespace D3DReference
