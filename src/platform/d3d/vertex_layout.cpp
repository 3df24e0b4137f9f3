/*
 * Adds up byte offsets with one running offset: each part present in the format records where it
 * starts, then moves the offset past itself.
 */
#include "platform/d3d/vertex_layout.h"

namespace D3DVertex {

VertexLayout LayoutOf(DWORD fvf) {
    VertexLayout l;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return l;
    l.pretransformed = position == D3DFVF_XYZRHW;
    UINT offset = l.pretransformed ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) {
        l.normal = static_cast<int>(offset);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuse = static_cast<int>(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l.specular = static_cast<int>(offset);
        offset += 4;
    }
    l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> 8);
    if (l.texCount > 0) l.tex0 = static_cast<int>(offset);
    // XYZ with a normal and one texture set puts normal at 12 and tex0 at 24, for a size of 32.
    offset += 8 * static_cast<UINT>(l.texCount);
    l.size = offset;
    l.valid = true;
    return l;
}

}  // namespace D3DVertex
