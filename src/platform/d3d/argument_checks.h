#pragma once
// The argument checks of calls every device answers alike: a change of render target, the
// rectangle of a surface lock, the range of a buffer lock, and the calls that hand out an object
// with a reference. Each gives D3D_OK or the code the caller sees.

#include <cstddef>

#include "platform/d3d/d3d8_interfaces.h"

namespace D3DChecks {

// What the checks need to know of a surface, whichever device holds it.
struct SurfaceFacts {
    bool color = false;
    bool depth = false;
    DWORD usage = 0;
    int width = 0;
    int height = 0;
    int sampleScale = 1;  // stored side per pixel: 2 for a supersampled surface
};

// SetRenderTarget: the target is a colour render target; a depth surface (or none) is a depth
// format, at least as large as the target and sampled as the target is, so that every sample
// drawn has its own depth.
HRESULT CheckRenderTargetChange(const SurfaceFacts& target, const SurfaceFacts* depth);

// LockRect: without a rectangle the whole surface; else one inside it, not empty. *locked is
// the rectangle locked.
HRESULT CheckLockRect(const RECT* requested, UINT width, UINT height, RECT* locked);

// Lock of a vertex or index buffer of length bytes: the offset lies within it and size 0 means
// up to its end; *size becomes the number of bytes locked.
HRESULT CheckBufferLock(size_t length, UINT offset, UINT* size, BYTE** out);

// GetDesc of a surface: its description, the size counted in bytesPerPixel.
HRESULT DescribeSurface(D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE samples, UINT width,
                        UINT height, UINT bytesPerPixel, D3DSURFACE_DESC* out);

// GetDevice, GetSurfaceLevel, GetDepthStencilSurface and the like: *out becomes object with a
// reference added; without an object the call answers whenNone (*out then null).
template <class T>
HRESULT HandOut(T* object, T** out, HRESULT whenNone) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = object;
    if (!object) return whenNone;
    object->AddRef();
    return D3D_OK;
}

}  // namespace D3DChecks
