#pragma once
// The resources of the GPU device. Textures and buffers the engine fills keep their bytes in
// main memory too (decoded ARGB for colour, as every device reads them) and send them to GL
// when unlocked or copied; render targets and depth surfaces live in GL only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/argument_checks.h"
#include "platform/d3d/d3d8_interfaces.h"
#include "platform/d3d/device_limits.h"
#include "platform/d3d/pixel_format.h"
#include "platform/gl/gl_functions.h"

namespace D3DGl {

class GlDevice;
class GlTexture;
class GlSurface;
class GlBuffer;

// Samples per pixel along each axis of a multisampled surface: 2x2 holds the four samples the
// adapter offers.
using D3DLimits::kSupersampleSide;
using D3DLimits::SampleScale;

// What a resource knows of its device; outlives the device so late releases stay safe.
struct DeviceLink {
    GlDevice* device = nullptr;
    // Default-pool resources alive: Reset is refused while any exist.
    int defaultPoolResources = 0;
    // Every resource holding a GL name, so a lost context's names can be dropped and the
    // memory copies sent again to the new objects.
    std::vector<GlSurface*> surfaces;
    std::vector<GlTexture*> textures;
    std::vector<GlBuffer*> buffers;
};

// Adds or removes a resource in its link's list (adding may throw std::bad_alloc).
template <class T>
void Track(std::vector<T*>& list, T* resource) {
    list.push_back(resource);
}
template <class T>
void Untrack(std::vector<T*>& list, T* resource) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == resource) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}

template <class I>
class GlRefCounted : public I {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ~GlRefCounted() override = default;

private:
    std::atomic<ULONG> refs_{1};
};

template <class T>
void Rebind(T*& slot, T* value) {
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

// Where a surface's pixels are.
enum class SurfaceStore : uint8_t {
    kMemory,        // image surfaces, system-memory texture levels: main memory only
    kTexture,       // a level of a GL texture (managed textures keep a copy in memory too)
    kRenderbuffer,  // colour render targets and the back buffer
    kDepth,         // depth and stencil renderbuffers
};

// How a colour format is kept in GL: every colour format as 8-bit RGBA, expanded exactly as
// the reference device expands 5-, 6- and 4-bit channels; the quantizer mode makes draws into
// 16-bit targets keep what the format holds.
int QuantizeModeOf(D3DFORMAT format);
bool FormatHasAlpha(D3DFORMAT format);

// ARGB <-> the format's bytes, one row.
void DecodeRow(D3DFORMAT format, const uint8_t* src, uint32_t* dst, int n);
void EncodeRow(D3DFORMAT format, const uint32_t* src, uint8_t* dst, int n);
// What a format keeps of an ARGB value.
uint32_t QuantizeColor(D3DFORMAT format, uint32_t argb);

class GlSurface final : public IDirect3DSurface8 {
public:
    GlSurface(std::shared_ptr<DeviceLink> link, GlTexture* container, int level, UINT width, UINT height,
              D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample, bool lockable,
              bool countsForReset, SurfaceStore store);
    ~GlSurface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    // Makes the GL object; false when GL refuses (out of memory).
    bool CreateGl();
    // The context went away with its objects: the names are forgotten, never deleted.
    void ForgetGl() { renderbuffer_ = resolve_ = 0; }

    int Width() const { return static_cast<int>(width_); }
    int Height() const { return static_cast<int>(height_); }
    D3DFORMAT Format() const { return format_; }
    const D3DFormats::FormatInfo& Info() const { return *info_; }
    bool IsColor() const { return info_->colour; }
    bool IsDepth() const { return info_->depth; }
    DWORD Usage() const { return usage_; }
    D3DMULTISAMPLE_TYPE MultiSample() const { return multiSample_; }
    SurfaceStore Store() const { return store_; }
    GlTexture* Container() const { return container_; }
    int Level() const { return level_; }
    bool IsLocked() const { return locked_; }
    // Decoded ARGB in main memory (memory surfaces and managed texture levels), pitch = width.
    std::vector<uint32_t>& Pixels() { return pixels_; }
    GLuint Renderbuffer() const { return renderbuffer_; }
    // Multisampled surfaces are drawn supersampled, as on the reference device: 2x2 stored
    // samples per pixel (so the samples sit where its samples sit), averaged when read.
    int Scale() const { return SampleScale(multiSample_); }
    D3DChecks::SurfaceFacts Facts() const { return {info_->colour, info_->depth, usage_, Width(), Height(), Scale()}; }
    // The pixel-sized copy a supersampled renderbuffer is averaged into before reading.
    GLuint ResolveRenderbuffer() const { return resolve_; }
    // Sends rows [top, bottom) of the memory copy to the GL texture level.
    void Upload(int top, int bottom);

private:
    std::shared_ptr<DeviceLink> link_;
    GlTexture* container_;
    int level_;
    UINT width_, height_;
    D3DFORMAT format_;
    const D3DFormats::FormatInfo* info_;
    DWORD usage_;
    D3DPOOL pool_;
    D3DMULTISAMPLE_TYPE multiSample_;
    bool lockable_;
    bool countsForReset_;
    SurfaceStore store_;
    std::atomic<ULONG> refs_{1};
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> lockBytes_;
    GLuint renderbuffer_ = 0;
    GLuint resolve_ = 0;
    bool locked_ = false;
    bool lockDirect_ = false;
    DWORD lockFlags_ = 0;
    RECT lockRect_{};
};

class GlTexture final : public GlRefCounted<IDirect3DTexture8> {
public:
    GlTexture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);
    ~GlTexture() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    bool CreateGl();
    void ForgetGl() { texture_ = 0; }
    // A new GL texture in a new context, filled again from the levels' memory copies.
    bool RemakeGl();
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    GlSurface* LevelSurface(int i) const { return levels_[static_cast<size_t>(i)].get(); }
    D3DFORMAT Format() const { return format_; }
    GLuint Texture() const { return texture_; }
    bool InGl() const { return pool_ != D3DPOOL_SYSTEMMEM; }
    // The base level and filter last set on the GL texture, so a draw sets them only when they
    // change (the filter: base level only, or GL's default mipmapped one).
    int baseLevel = 0;
    bool baseOnly = false;

private:
    std::shared_ptr<DeviceLink> link_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    std::vector<std::unique_ptr<GlSurface>> levels_;
    GLuint texture_ = 0;
};

// Vertex and index buffers: bytes in memory, mirrored into a GL buffer on unlock.
class GlBuffer {
public:
    GlBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DPOOL pool, bool index);
    ~GlBuffer();

    bool Allocate();
    void ForgetGl() { buffer_ = 0; }
    // A new GL buffer in a new context, filled again from the memory copy.
    bool RemakeGl();
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();
    const uint8_t* Data() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    GLuint Buffer() const { return buffer_; }
    DWORD Usage() const { return usage_; }
    D3DPOOL Pool() const { return pool_; }
    const std::shared_ptr<DeviceLink>& Link() const { return link_; }

private:
    void Bind(GlDevice& device) const;

    std::shared_ptr<DeviceLink> link_;
    DWORD usage_;
    D3DPOOL pool_;
    UINT length_;
    // Index data stays on the element target: WebGL never lets a buffer change targets.
    bool index_;
    std::vector<uint8_t> bytes_;
    GLuint buffer_ = 0;
    int lockDepth_ = 0;
    UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
    bool discard_ = false;
};

class GlVertexBuffer final : public GlRefCounted<IDirect3DVertexBuffer8> {
public:
    GlVertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~GlVertexBuffer() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;
    GlBuffer& Store() { return buffer_; }

private:
    GlBuffer buffer_;
    DWORD fvf_;
};

class GlIndexBuffer final : public GlRefCounted<IDirect3DIndexBuffer8> {
public:
    GlIndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~GlIndexBuffer() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
    GlBuffer& Store() { return buffer_; }
    D3DFORMAT Format() const { return format_; }

private:
    GlBuffer buffer_;
    D3DFORMAT format_;
};

}  // namespace D3DGl
