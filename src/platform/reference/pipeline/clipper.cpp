#include "platform/reference/pipeline/clipper.h"

#include <utility>

namespace D3DReference {
namespace {

// Signed distance to a plane; inside when not negative.
float Distance(const ClipVertex& v, int plane) {
    const float x = v.pos[0], y = v.pos[1], z = v.pos[2], w = v.pos[3];
    const float g = kGuardBand * w;
    switch (plane) {
        case 0: return z;
        case 1: return w - z;
        case 2: return x + g;
        case 3: return g - x;
        case 4: return g - y;
        case 5: return y + g;
        default: return w - kMinClipW;
    }
}

ClipVertex Intersect(const ClipVertex& a, const ClipVertex& b, float da, float db) {
    const float t = da / (da - db);
    ClipVertex r;
    for (int i = 0; i < 4; ++i) r.pos[i] = a.pos[i] + (b.pos[i] - a.pos[i]) * t;
    for (int i = 0; i < kAttrCount; ++i) r.attr[i] = a.attr[i] + (b.attr[i] - a.attr[i]) * t;
    r.outcode = 0;
    return r;
}

}  // namespace

int ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipPolygon& out) {
    ClipPolygon scratch;
    ClipPolygon* src = &scratch;
    ClipPolygon* dst = &out;
    src->vertices[0] = a;
    src->vertices[1] = b;
    src->vertices[2] = c;
    for (int i = 0; i < 3; ++i) src->originalEdge[i] = src->originalVertex[i] = true;
    int n = 3;
    const uint32_t planes = a.outcode | b.outcode | c.outcode;
    for (int plane = 0; plane < kClipPlaneCount && n >= 3; ++plane) {
        if (!(planes & (1u << plane))) continue;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& p = src->vertices[i];
            const ClipVertex& q = src->vertices[(i + 1) % n];
            const float dp = Distance(p, plane), dq = Distance(q, plane);
            if (dp >= 0.0f) {
                dst->vertices[m] = p;
                dst->originalEdge[m] = src->originalEdge[i];
                dst->originalVertex[m] = src->originalVertex[i];
                ++m;
            }
            if ((dp >= 0.0f) != (dq >= 0.0f) && m < kMaxClipVertices) {
                // Leaving the plane, the new edge runs along it; entering, it continues p to q.
                dst->vertices[m] = Intersect(p, q, dp, dq);
                dst->originalEdge[m] = dp < 0.0f && src->originalEdge[i];
                dst->originalVertex[m] = false;
                ++m;
            }
        }
        n = m;
        std::swap(src, dst);
    }
    if (src != &out) {
        for (int i = 0; i < n; ++i) {
            out.vertices[i] = src->vertices[i];
            out.originalEdge[i] = src->originalEdge[i];
            out.originalVertex[i] = src->originalVertex[i];
        }
    }
    return n;
}

}  // namespace D3DReference
