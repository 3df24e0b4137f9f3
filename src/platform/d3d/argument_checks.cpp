/*
 * Judges the arguments of a call and works out the range or description it yields, using only the
 * values passed in. No device or surface is touched and no state is kept, so the checks can run
 * before a call changes anything.
 */
#include "platform/d3d/argument_checks.h"

#include <cstdint>

namespace D3DChecks {

HRESULT CheckRenderTargetChange(const SurfaceFacts& target, const SurfaceFacts* depth) {
    if (!target.color || !(target.usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    if (depth && (!depth->depth || depth->width < target.width || depth->height < target.height ||
                  depth->sampleScale != target.sampleScale)) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT CheckLockRect(const RECT* requested, UINT width, UINT height, RECT* locked) {
    RECT r{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (requested) {
        // Right and bottom are exclusive: on a surface 640 wide, right may be 640, while left
        // equal to right is empty and refused.
        if (requested->left < 0 || requested->top < 0 || requested->right > r.right || requested->bottom > r.bottom ||
            requested->left >= requested->right || requested->top >= requested->bottom) {
            return D3DERR_INVALIDCALL;
        }
        r = *requested;
    }
    *locked = r;
    return D3D_OK;
}

HRESULT CheckBufferLock(size_t length, UINT offset, UINT* size, BYTE** out) {
    if (!out || offset > length) return D3DERR_INVALIDCALL;
    // With length 100, offset 40 turns size 0 into 60. Offset 100 leaves it at 0, and that empty
    // lock passes.
    if (*size == 0) *size = static_cast<UINT>(length - offset);
    // The sum is made in 64 bits because 32 could wrap: offset 16 plus size 0xFFFFFFF0 would come
    // out as 0 and pass.
    if (static_cast<uint64_t>(offset) + *size > length) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT DescribeSurface(D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE samples, UINT width,
                        UINT height, UINT bytesPerPixel, D3DSURFACE_DESC* out) {
    if (!out) return D3DERR_INVALIDCALL;
    out->Format = format;
    out->Type = D3DRTYPE_SURFACE;
    out->Usage = usage;
    out->Pool = pool;
    out->Size = width * height * bytesPerPixel;
    out->MultiSampleType = samples;
    out->Width = width;
    out->Height = height;
    return D3D_OK;
}

}  // namespace D3DChecks
