#pragma once
// Clipping of a triangle in clip space against the near and far planes, the guard band and a
// minimum w, giving a convex polygon whose attributes are interpolated linearly in clip space.

#include "platform/d3d/vertex_pipeline.h"

namespace D3DReference {

constexpr int kMaxClipVertices = 3 + kClipPlaneCount + 2;

struct ClipPolygon {
    ClipVertex vertices[kMaxClipVertices];
};

// Returns the number of polygon vertices (0 when nothing is left).
int ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipPolygon& out);

}  // namespace D3DReference
