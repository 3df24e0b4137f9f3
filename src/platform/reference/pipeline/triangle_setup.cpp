// The set-up stage: snapping a screen-space triangle to the 1/256-pixel grid, culling, the
// integer edge functions with the top-left rule, and the attribute planes.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "platform/reference/pipeline/rasterizer.h"

namespace D3DReference {
namespace {

constexpr float kSubpixelScale = static_cast<float>(1 << kSubpixelBits);
// Beyond this a coordinate cannot come from a clipped vertex; such triangles are dropped.
constexpr double kMaxScreenCoord = 1 << 20;

// std::llrint in one instruction: the conversion rounds by the current mode, as llrint does,
// without the library call (the coordinates are bounded above).
inline int64_t RoundToInt64(double x) { return _mm_cvtsd_si64(_mm_set_sd(x)); }

// Whole pixels at or below and at or above a 1/256-pixel coordinate (an arithmetic shift floors).
inline int64_t FloorSubpixels(int64_t v) { return v >> kSubpixelBits; }
inline int64_t CeilSubpixels(int64_t v) { return (v + (1 << kSubpixelBits) - 1) >> kSubpixelBits; }

// The values a vertex gives the attribute planes, in three registers: attributes 0-3, 4-7,
// and 8-9 beside depth and rhw (which follow x and y in the vertex).
constexpr int kPlaneGroups = 3;
static_assert(kAttrCount == 10, "the plane groups hold ten attributes beside depth and rhw");
static_assert(kAttrDiffuseR == 0 && kAttrSpecularB == 6, "the colours are the first seven attributes");
static_assert(offsetof(ScreenVertex, rhw) == offsetof(ScreenVertex, z) + sizeof(float), "rhw follows z");

struct PlaneValues {
    __m128 group[kPlaneGroups];
};

// A perspective triangle interpolates attribute x rhw; depth and rhw stay as they are.
inline PlaneValues LoadPlaneValues(const ScreenVertex& v, bool perspective) {
    PlaneValues out;
    out.group[0] = _mm_loadu_ps(&v.attr[0]);
    out.group[1] = _mm_loadu_ps(&v.attr[4]);
    out.group[2] = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.attr[8])),
                                reinterpret_cast<const __m64*>(&v.z));
    if (perspective) {
        const __m128 w = _mm_set1_ps(v.rhw);
        out.group[0] = _mm_mul_ps(out.group[0], w);
        out.group[1] = _mm_mul_ps(out.group[1], w);
        out.group[2] = _mm_mul_ps(out.group[2], _mm_movelh_ps(w, _mm_set1_ps(1.0f)));
    }
    return out;
}

inline void StorePlanes(const __m128* group, float* attr, float& z, float& q) {
    _mm_storeu_ps(attr, group[0]);
    _mm_storeu_ps(attr + 4, group[1]);
    _mm_storel_pi(reinterpret_cast<__m64*>(attr + 8), group[2]);
    z = _mm_cvtss_f32(_mm_shuffle_ps(group[2], group[2], _MM_SHUFFLE(2, 2, 2, 2)));
    q = _mm_cvtss_f32(_mm_shuffle_ps(group[2], group[2], _MM_SHUFFLE(3, 3, 3, 3)));
}

// A lane mask of attributes from..from + 3 that the three vertices share, each a whole number
// in 0..255.
inline int AlikeWholeLanes(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, int from) {
    const __m128 c = _mm_loadu_ps(&v0.attr[from]);
    const __m128 same = _mm_and_ps(_mm_cmpeq_ps(c, _mm_loadu_ps(&v1.attr[from])),
                                   _mm_cmpeq_ps(c, _mm_loadu_ps(&v2.attr[from])));
    // Out of range the conversion gives no value equal to c.
    const __m128 inRange = _mm_and_ps(_mm_cmpge_ps(c, _mm_setzero_ps()), _mm_cmple_ps(c, _mm_set1_ps(255.0f)));
    const __m128 whole = _mm_cmpeq_ps(c, _mm_cvtepi32_ps(_mm_cvttps_epi32(c)));
    return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(same, inRange), whole));
}

// Whether the three vertices have the same diffuse and specular colours (attributes 0-6), each a
// whole number in 0..255.
inline bool ColorsAlikeWhole(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2) {
    return AlikeWholeLanes(v0, v1, v2, 0) == 0xF && (AlikeWholeLanes(v0, v1, v2, 4) & 0x7) == 0x7;
}

// Whether the diffuse and specular colours (attributes 0-6) have zero gradients.
inline bool ColorsConstant(const __m128* ddx, const __m128* ddy) {
    const __m128 zero = _mm_setzero_ps();
    const int low = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(ddx[0], zero), _mm_cmpeq_ps(ddy[0], zero)));
    const int high = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(ddx[1], zero), _mm_cmpeq_ps(ddy[1], zero)));
    return low == 0xF && (high & 0x7) == 0x7;
}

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

    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const int64_t yMin = std::max<int64_t>(CeilSubpixels(minY), ps.y0);
    const int64_t yMax = std::min<int64_t>(FloorSubpixels(maxY), ps.y1 - 1);
    if (yMin > yMax) return false;
    if (CeilSubpixels(minX) > ps.x1 - 1 || FloorSubpixels(maxX) < ps.x0) return false;
    // Empty (xMin > xMax) for a sliver between two pixel centres, which fills nothing.
    out.xMin = static_cast<int>(std::max<int64_t>(CeilSubpixels(minX), ps.x0));
    out.xMax = static_cast<int>(std::min<int64_t>(FloorSubpixels(maxX), ps.x1 - 1));
    out.yMin = static_cast<int>(yMin);
    out.pixels = static_cast<float>(area) / (2.0f * kSubpixelScale * kSubpixelScale);
    out.yMax = static_cast<int>(yMax);
    // Solid fill drops it here, before its planes; wireframe and point fill still outline it.
    if (ps.fill == D3DFILL_SOLID && out.xMin > out.xMax) return false;

    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // Top edges run exactly horizontally to the right, left edges upwards.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        out.edgeA[e] = static_cast<int32_t>(-dy);
        out.edgeB[e] = static_cast<int32_t>(dx);
        out.edgeC[e] = dy * X[a] - dx * Y[a] + (topLeft ? 1 : 0);
    }

    // Attribute planes through the snapped positions, four planes a register: the attributes
    // 0-3, 4-7, and 8-9 beside depth and rhw, each lane with the same float operations.
    const float fx0 = static_cast<float>(X[0]) / kSubpixelScale, fy0 = static_cast<float>(Y[0]) / kSubpixelScale;
    const float d1x = static_cast<float>(X[1] - X[0]) / kSubpixelScale;
    const float d1y = static_cast<float>(Y[1] - Y[0]) / kSubpixelScale;
    const float d2x = static_cast<float>(X[2] - X[0]) / kSubpixelScale;
    const float d2y = static_cast<float>(Y[2] - Y[0]) / kSubpixelScale;
    const float invDet = 1.0f / (d1x * d2y - d2x * d1y);
    out.refX = fx0;
    out.refY = fy0;
    out.perspective = !(p[0]->rhw == p[1]->rhw && p[1]->rhw == p[2]->rhw);
    PlaneValues values[3];
    for (int i = 0; i < 3; ++i) values[i] = LoadPlaneValues(*p[i], out.perspective);
    const __m128 vd1x = _mm_set1_ps(d1x), vd1y = _mm_set1_ps(d1y), vd2x = _mm_set1_ps(d2x), vd2y = _mm_set1_ps(d2y);
    const __m128 vInvDet = _mm_set1_ps(invDet);
    __m128 base[kPlaneGroups], ddx[kPlaneGroups], ddy[kPlaneGroups];
    for (int g = 0; g < kPlaneGroups; ++g) {
        const __m128 a0 = values[0].group[g];
        const __m128 da1 = _mm_sub_ps(values[1].group[g], a0), da2 = _mm_sub_ps(values[2].group[g], a0);
        base[g] = a0;
        ddx[g] = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(da1, vd2y), _mm_mul_ps(da2, vd1y)), vInvDet);
        ddy[g] = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(da2, vd1x), _mm_mul_ps(da1, vd2x)), vInvDet);
    }
    StorePlanes(base, out.a0, out.z0, out.q0);
    StorePlanes(ddx, out.dadx, out.dzdx, out.dqdx);
    StorePlanes(ddy, out.dady, out.dzdy, out.dqdy);
    if (ps.flat) {
        // Flat shading takes the colours of the first vertex as given.
        const ScreenVertex& first = flatFrom ? *flatFrom : v0;
        for (int k = kAttrDiffuseR; k <= kAttrSpecularB; ++k) out.a0[k] = first.attr[k];
    }
    // Constant colours (all vertices alike, or flat) are converted once per span, not per pixel.
    out.constantColors = !out.perspective && ColorsConstant(ddx, ddy);
    if (out.perspective && !ps.flat) {
        // Alike whole-number colours come back from the perspective divide within far less than
        // half a step of themselves, so each pixel would round to the vertices' value anyway.
        const bool alike = ColorsAlikeWhole(*p[0], *p[1], *p[2]);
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
