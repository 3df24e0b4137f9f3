#pragma once
// Where each part of a vertex lies for a flexible vertex format, as every device reads it.

#include "platform/d3d/d3d8_types.h"

namespace D3DVertex {

// Byte offsets of the parts a device draws with (-1: absent); valid is false for a format
// without an XYZ or XYZRHW position, which SetVertexShader refuses.
struct VertexLayout {
    bool valid = false;
    bool pretransformed = false;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    int tex0 = -1;
    int texCount = 0;
    UINT size = 0;
};

// Parts follow in the platform's order: position, normal, point size, diffuse, specular, then
// two floats per texture coordinate set.
VertexLayout LayoutOf(DWORD fvf);

}  // namespace D3DVertex
