#pragma once
// Clipping of a triangle in clip space against the near and far planes, the guard band and a
// minimum w, giving a convex polygon whose attributes are interpolated linearly in clip space.

#include "platform/reference/pipeline/vertex_pipeline.h"

namespace D3DReference {

constexpr int kMaxClipVertices = 3 + kClipPlaneCount + 2;

struct ClipPolygon {
    ClipVertex vertices[kMaxClipVertices];
    // Whether the edge from vertex i to vertex i + 1 lies on an edge of the original triangle
    // (not along a clip plane), and whether vertex i is one of the original vertices: wireframe
    // and point fill draw only those.
    bool originalEdge[kMaxClipVertices];
    bool originalVertex[kMaxClipVertices];
};

// Returns the number of polygon vertices (0 when nothing is left).
int ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipPolygon& out);

}  // namespace D3DReference
