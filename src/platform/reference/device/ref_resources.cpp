/*
 * Holds the pixels and bytes behind surfaces, textures and buffers, and gives callers access to
 * them through locks. Surfaces keep one 32-bit value per sample in pixels_, whatever their format,
 * so a lock either exposes that store directly or encodes a packed copy that UnlockRect decodes
 * back. A texture is a chain of surfaces that share its reference count, while buffers are plain
 * byte arrays with a lock counter. Every resource reaches its device through a shared DeviceLink
 * whose device pointer can be null, and default-pool resources are counted there from construction
 * to destruction.
 */
#include "platform/reference/device/ref_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/d3d/argument_checks.h"
#include "platform/reference/device/ref_device.h"  // GetDevice hands out the device interface
#include "platform/reference/device/supersample.h"

namespace D3DReference {
namespace {

// A resource can outlive its device: the shared link stays valid and its device pointer is tested
// on each use, so no resource keeps a raw device pointer of its own.
HRESULT ReturnDevice(const std::shared_ptr<DeviceLink>& link, IDirect3DDevice8** ppDevice) {
    return D3DChecks::HandOut<IDirect3DDevice8>(link ? link->device : nullptr, ppDevice, D3DERR_INVALIDCALL);
}

// Waiting draws may read or write a resource's memory: they are drawn before it is locked or freed.
void FinishDraws(const std::shared_ptr<DeviceLink>& link) {
    if (link && link->device) link->device->FinishDraws();
}

// Called with +1 from constructors and -1 from destructors, so both must pass the same pool or the
// count drifts. Direct3D 8 requires default-pool resources to be released before a Reset; the
// other pools survive it and are not counted.
void CountDefault(const std::shared_ptr<DeviceLink>& link, D3DPOOL pool, int delta) {
    if (link && pool == D3DPOOL_DEFAULT) link->defaultPoolResources += delta;
}

const char* PoolName(D3DPOOL pool) {
    switch (pool) {
        case D3DPOOL_DEFAULT: return "default";
        case D3DPOOL_MANAGED: return "managed";
        case D3DPOOL_SYSTEMMEM: return "systemmem";
    }
    // Reached for any pool value outside the three above, so a report still gets a printable name.
    return "?";
}

}  // namespace

// Counts the levels down to 1x1, halving with rounding down and holding each side at 1 once it
// gets there. For example 5x3 goes to 2x1 and then 1x1, which is 3 levels, and 256x64 gives 9
// because the longer side decides.
UINT FullChainLevels(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

// ---- RefSurface

RefSurface::RefSurface(std::shared_ptr<DeviceLink> link, RefTexture* container, UINT width, UINT height,
                       D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample, bool lockable,
                       bool countsForReset)
    : LiveObject(container == nullptr),
      link_(std::move(link)),
      container_(container),
      width_(width),
      height_(height),
      format_(format),
      info_(GetFormatInfo(format)),
      usage_(usage),
      pool_(pool),
      multiSample_(multiSample),
      scale_(SampleScale(multiSample)),
      lockable_(lockable),
      countsForReset_(countsForReset),
      quantize_(GetQuantizer(format)) {
    // Each pixel owns a block of scale_ by scale_ samples: 640x480 at scale 2 takes 307,200 * 4 =
    // 1,228,800 entries. The product is formed in size_t so that large surfaces do not overflow 32
    // bits.
    const size_t count = static_cast<size_t>(width) * height * static_cast<size_t>(scale_ * scale_);
    // Colour starts opaque black where the format has no alpha, transparent black otherwise.
    pixels_.assign(count, (info_->colour && !info_->hasAlpha) ? 0xFF000000u : 0u);
    // Allocated for every depth format, with or without stencil bits, since the depth row
    // functions used by the locks are always given a stencil pointer too.
    if (info_->depth) stencil_.assign(count, 0);
    // Uses the member link_, because the parameter was moved from in the initializer list.
    if (countsForReset_) CountDefault(link_, pool_, +1);
}

RefSurface::~RefSurface() {
    // A texture's levels go with it, and it has drawn already.
    if (!container_) FinishDeviceDraws();
    if (countsForReset_) CountDefault(link_, pool_, -1);
}

// A texture level forwards its counting to the texture, so holding one level keeps the whole chain
// alive. Its own refs_ is left alone and must never lead to a delete, as the texture's unique_ptr
// owns the level.
ULONG RefSurface::AddRef() {
    if (container_) return container_->AddRef();
    return ++refs_;
}

ULONG RefSurface::Release() {
    if (container_) return container_->Release();
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT RefSurface::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(link_, ppDevice); }

void RefSurface::FinishDeviceDraws() const { FinishDraws(link_); }

HRESULT RefSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
    return D3DChecks::DescribeSurface(format_, usage_, pool_, multiSample_, width_, height_, info_->bytesPerPixel,
                                      pDesc);
}

HRESULT RefSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    // One lock at a time per surface. These refusals come first so that a call that cannot succeed
    // does not force the waiting draws out.
    if (!pLockedRect || locked_ || !lockable_) return D3DERR_INVALIDCALL;
    FinishDeviceDraws();  // the lock reads or writes what waiting draws may touch
    // Depth samples have no one value per pixel to hand out.
    if (scale_ != 1 && !info_->colour) return D3DERR_INVALIDCALL;
    RECT r{};
    const HRESULT inside = D3DChecks::CheckLockRect(pRect, width_, height_, &r);
    if (FAILED(inside)) return inside;
    const uint32_t bpp = info_->bytesPerPixel;
    const size_t pitch = static_cast<size_t>(width_) * bpp;
    // These two formats have the same 32-bit layout as pixels_, so with one sample per pixel the
    // caller can work on the store itself. Everything else goes through lockBytes_. UnlockRect
    // reads this flag to know which way was taken.
    lockDirect_ = scale_ == 1 && (format_ == D3DFMT_A8R8G8B8 || format_ == D3DFMT_X8R8G8B8);
    uint8_t* base = nullptr;
    if (lockDirect_) {
        base = reinterpret_cast<uint8_t*>(pixels_.data());
    } else {
        // The packed copy is made per lock; without memory for it the lock fails, as the platform's may.
        try {
            // Sized for the whole surface even when a smaller rectangle is locked, so rows sit at
            // their absolute position and the pointer formula at the end serves both paths.
            lockBytes_.assign(pitch * height_, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // A multisampled surface is locked as its resolved pixels.
        std::vector<uint32_t> resolved;
        const uint32_t* source = pixels_.data();
        if (scale_ != 1) {
            try {
                resolved.assign(static_cast<size_t>(width_) * height_, 0);
            } catch (const std::bad_alloc&) {
                lockBytes_.clear();
                return E_OUTOFMEMORY;
            }
            if (info_->colour) {
                // Only the locked rows are resolved, but over their full width, since the encoding
                // below works on whole rows. They land at their absolute row in resolved, which
                // lets the loop index it like pixels_.
                ResolveBlocks(pixels_.data(), static_cast<size_t>(StoreWidth()), 0, static_cast<int>(r.top),
                              static_cast<int>(width_), static_cast<int>(r.bottom - r.top),
                              resolved.data() + static_cast<size_t>(r.top) * width_, width_);
            }
            source = resolved.data();
        }
        for (LONG y = r.top; y < r.bottom; ++y) {
            uint8_t* row = lockBytes_.data() + pitch * static_cast<size_t>(y);
            const size_t at = static_cast<size_t>(y) * width_;
            if (info_->colour && scale_ != 1) {
                EncodeColorRow(format_, source + at, row, static_cast<int>(width_));
            } else if (info_->colour) {
                EncodeColorRow(format_, pixels_.data() + at, row, static_cast<int>(width_));
            } else {
                EncodeDepthRow(format_, pixels_.data() + at, stencil_.data() + at, row, static_cast<int>(width_));
            }
        }
        base = lockBytes_.data();
    }
    // The lock state is set only after the last step that can fail, so a failed LockRect leaves
    // the surface unlocked and needs no UnlockRect.
    locked_ = true;
    lockFlags_ = Flags;
    lockRect_ = r;
    pLockedRect->Pitch = static_cast<INT>(pitch);
    // Points at the rectangle's top left pixel while the pitch stays that of the full surface. On
    // a 64 pixel wide surface with 2 bytes per pixel the pitch is 128, and a rectangle at left 3,
    // top 2 starts at 2 * 128 + 3 * 2 = 262.
    pLockedRect->pBits = base + pitch * static_cast<size_t>(r.top) + static_cast<size_t>(r.left) * bpp;
    return D3D_OK;
}

HRESULT RefSurface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    // A read-only lock ends here with no decoding or quantizing, so changes made to a packed copy
    // do not reach pixels_.
    if (lockFlags_ & D3DLOCK_READONLY) return D3D_OK;
    const RECT& r = lockRect_;
    const int n = static_cast<int>(r.right - r.left);
    if (lockDirect_) {
        // The caller has already written into pixels_, so all that is left is to bring the locked
        // pixels to values the format can hold, where it has a quantizer.
        if (quantize_) {
            for (LONG y = r.top; y < r.bottom; ++y) {
                quantize_(pixels_.data() + static_cast<size_t>(y) * width_ + r.left, n);
            }
        }
        return D3D_OK;
    }
    const size_t pitch = static_cast<size_t>(width_) * info_->bytesPerPixel;
    if (scale_ != 1) {
        // What was written through the lock fills each pixel's block of samples.
        if (info_->colour) {
            // Holds one decoded row of the rectangle at a time, one value per pixel, before it is
            // spread over the samples. Every pixel in the rectangle is written back, including
            // those the caller left alone, so their samples all become the resolved value.
            std::vector<uint32_t> row(static_cast<size_t>(n));
            for (LONG y = r.top; y < r.bottom; ++y) {
                DecodeColorRow(format_, lockBytes_.data() + pitch * static_cast<size_t>(y) +
                                            static_cast<size_t>(r.left) * info_->bytesPerPixel,
                               row.data(), n);
                SpreadBlocks(row.data(), static_cast<size_t>(n), static_cast<int>(r.left), static_cast<int>(y), n, 1,
                             pixels_.data(), static_cast<size_t>(StoreWidth()));
            }
        }
        // The packed copy is needed only between lock and unlock, so clear is followed by
        // shrink_to_fit to give its memory back as well.
        lockBytes_.clear();
        lockBytes_.shrink_to_fit();
        return D3D_OK;
    }
    for (LONG y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = lockBytes_.data() + pitch * static_cast<size_t>(y) +
                             static_cast<size_t>(r.left) * info_->bytesPerPixel;
        // Counts pixels, while the row pointer above counts bytes. With one sample per pixel the
        // same index fits pixels_ and stencil_.
        const size_t at = static_cast<size_t>(y) * width_ + static_cast<size_t>(r.left);
        if (info_->colour) {
            DecodeColorRow(format_, row, pixels_.data() + at, n);
        } else {
            DecodeDepthRow(format_, row, pixels_.data() + at, stencil_.data() + at, n);
        }
    }
    lockBytes_.clear();
    lockBytes_.shrink_to_fit();
    return D3D_OK;
}

std::string RefSurface::Describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "Surface %ux%u format %u pool %s refs %u", width_, height_,
                  static_cast<unsigned>(format_), PoolName(pool_), static_cast<unsigned>(refs_.load()));
    return text;
}

// ---- RefTexture

RefTexture::RefTexture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage,
                       D3DFORMAT format, D3DPOOL pool)
    : link_(std::move(link)), format_(format), pool_(pool) {
    const UINT full = FullChainLevels(width, height);
    // Zero asks for the full chain, and a request beyond it is cut down to it: 64x16 has 7 levels,
    // so asking for 10 gives 7 and asking for 3 gives 64x16, 32x8 and 16x4. At least one level
    // always exists.
    const UINT count = (levels == 0 || levels > full) ? full : levels;
    // Render-target textures are drawn into, not locked.
    const bool lockable = (usage & D3DUSAGE_RENDERTARGET) == 0;
    for (UINT i = 0; i < count; ++i) {
        // Levels are built with countsForReset false and a container, so the whole texture adds
        // one to the default-pool count and one entry to the live objects, however many levels it
        // has.
        levels_.push_back(std::make_unique<RefSurface>(link_, this, width, height, format, usage, pool,
                                                       D3DMULTISAMPLE_NONE, lockable, false));
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    CountDefault(link_, pool_, +1);
}

RefTexture::~RefTexture() {
    FinishDraws(link_);  // waiting draws may sample it
    // Levels skip finishing draws in their own destructor, so the waiting draws have to be done
    // before this point, where the pixels are freed.
    levels_.clear();
    CountDefault(link_, pool_, -1);
}

HRESULT RefTexture::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(link_, ppDevice); }

HRESULT RefTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[Level]->GetDesc(pDesc);
}

HRESULT RefTexture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    // A level's references are its texture's.
    return D3DChecks::HandOut<IDirect3DSurface8>(levels_[Level].get(), ppSurfaceLevel, D3DERR_INVALIDCALL);
}

// Lock state belongs to each level's surface, so different levels can be locked at the same time.
HRESULT RefTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[Level]->LockRect(pLockedRect, pRect, Flags);
}

HRESULT RefTexture::UnlockRect(UINT Level) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[Level]->UnlockRect();
}

std::string RefTexture::Describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "Texture %dx%d levels %zu format %u pool %s refs %u", levels_[0]->Width(),
                  levels_[0]->Height(), levels_.size(), static_cast<unsigned>(format_), PoolName(pool_),
                  static_cast<unsigned>(RefCount()));
    return text;
}

// ---- Buffers

namespace {

// Locks nest: each success adds one to lockDepth and needs its own unlock, and all of them point
// into the same array. A refused range changes neither the counter nor the caller's pointer here.
HRESULT LockBytes(std::vector<uint8_t>& bytes, int& lockDepth, UINT offset, UINT size, BYTE** ppbData) {
    const HRESULT inside = D3DChecks::CheckBufferLock(bytes.size(), offset, &size, ppbData);
    if (FAILED(inside)) return inside;
    *ppbData = bytes.data() + offset;
    ++lockDepth;
    return D3D_OK;
}

// An unlock without a matching lock is refused, which keeps the counter from going below zero.
// There is nothing to copy back, as the caller wrote into the buffer's own bytes.
HRESULT UnlockBytes(int& lockDepth) {
    if (lockDepth == 0) return D3DERR_INVALIDCALL;
    --lockDepth;
    return D3D_OK;
}

}  // namespace

// The bytes start at zero, and the array is never resized by the lock functions, so pointers from
// earlier locks stay valid.
RefVertexBuffer::RefVertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : link_(std::move(link)), usage_(usage), fvf_(fvf), pool_(pool), bytes_(length, 0) {
    CountDefault(link_, pool_, +1);
}

RefVertexBuffer::~RefVertexBuffer() {
    CountDefault(link_, pool_, -1);
}

HRESULT RefVertexBuffer::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(link_, ppDevice); }

// Draws read the buffer at the moment they are issued, so DISCARD and NOOVERWRITE never have to
// wait or rename: both simply hand out the same memory.
HRESULT RefVertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    // Recorded before the range is checked, so refused locks show up in the log as well. The link
    // itself must exist; only its device may be gone.
    if (link_->device) link_->device->Record("VertexBuffer::Lock #%u %u %u 0x%x", serial, OffsetToLock, SizeToLock, Flags);
    return LockBytes(bytes_, lockDepth_, OffsetToLock, SizeToLock, ppbData);
}

HRESULT RefVertexBuffer::Unlock() { return UnlockBytes(lockDepth_); }

HRESULT RefVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, Length(), fvf_};
    return D3D_OK;
}

std::string RefVertexBuffer::Describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "VertexBuffer %u bytes fvf 0x%x pool %s refs %u", Length(), fvf_,
                  PoolName(pool_), static_cast<unsigned>(RefCount()));
    return text;
}

RefIndexBuffer::RefIndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool)
    : link_(std::move(link)), usage_(usage), format_(format), pool_(pool), bytes_(length, 0) {
    CountDefault(link_, pool_, +1);
}

RefIndexBuffer::~RefIndexBuffer() {
    CountDefault(link_, pool_, -1);
}

HRESULT RefIndexBuffer::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(link_, ppDevice); }

// Works like the vertex buffer's lock, with the same nesting rule. Flags is only logged and does
// not change what is handed out.
HRESULT RefIndexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    if (link_->device) link_->device->Record("IndexBuffer::Lock #%u %u %u 0x%x", serial, OffsetToLock, SizeToLock, Flags);
    return LockBytes(bytes_, lockDepth_, OffsetToLock, SizeToLock, ppbData);
}

HRESULT RefIndexBuffer::Unlock() { return UnlockBytes(lockDepth_); }

HRESULT RefIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, Length()};
    return D3D_OK;
}

std::string RefIndexBuffer::Describe() const {
    char text[128];
    // Length is in bytes, so the number of indices is this value divided by the index size: 600
    // bytes hold 300 indices of 16 bits or 150 of 32 bits.
    std::snprintf(text, sizeof text, "IndexBuffer %u bytes format %u pool %s refs %u", Length(),
                  static_cast<unsigned>(format_), PoolName(pool_), static_cast<unsigned>(RefCount()));
    return text;
}

}  // namespace D3DReference
