#pragma once
// The resources of the reference device: surfaces (colour and depth), mip-mapped textures and
// vertex and index buffers. Colour pixels are kept decoded as ARGB; see pixel_format.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/argument_checks.h"
#include "platform/d3d/d3d8_interfaces.h"
#include "platform/reference/spans/format_conversion.h"
#include "platform/reference/device/cache_aligned_vector.h"
#include "platform/reference/device/ref_object.h"

namespace D3DReference {

class RefDevice;

// What a resource knows of its device; outlives the device so late releases stay safe.
struct DeviceLink {
    RefDevice* device = nullptr;
    // Default-pool resources alive: Reset is refused while any exist.
    int defaultPoolResources = 0;
};

class RefTexture;

class RefSurface final : public IDirect3DSurface8, public LiveObject {
public:
    // A standalone surface (render target, depth, image surface, back buffer) or a texture level.
    RefSurface(std::shared_ptr<DeviceLink> link, RefTexture* container, UINT width, UINT height, D3DFORMAT format,
               DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample, bool lockable, bool countsForReset);
    ~RefSurface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    std::string Describe() const override;

    // Draws what waits in the device's batch, before the pixels are read behind its back.
    void FinishDeviceDraws() const;

    // The size callers see; a multisampled surface stores Scale() x Scale() samples per pixel.
    int Width() const { return static_cast<int>(width_); }
    int Height() const { return static_cast<int>(height_); }
    int Scale() const { return scale_; }
    int StoreWidth() const { return static_cast<int>(width_) * scale_; }
    int StoreHeight() const { return static_cast<int>(height_) * scale_; }
    D3DFORMAT Format() const { return format_; }
    const FormatInfo& Info() const { return *info_; }
    bool IsColor() const { return info_->colour; }
    bool IsDepth() const { return info_->depth; }
    RefTexture* Container() const { return container_; }

    // Decoded colour (ARGB) or depth values (samples when multisampled), row-major, pitch = StoreWidth().
    uint32_t* Pixels() { return pixels_.data(); }
    const uint32_t* Pixels() const { return pixels_.data(); }
    uint8_t* Stencil() { return stencil_.data(); }
    QuantizeFn Quantizer() const { return quantize_; }
    bool IsLocked() const { return locked_; }
    DWORD Usage() const { return usage_; }
    D3DMULTISAMPLE_TYPE MultiSample() const { return multiSample_; }
    D3DChecks::SurfaceFacts Facts() const {
        return {info_->colour, info_->depth, usage_, Width(), Height(), scale_};
    }

private:
    std::shared_ptr<DeviceLink> link_;
    RefTexture* container_;
    UINT width_;
    UINT height_;
    D3DFORMAT format_;
    const FormatInfo* info_;
    DWORD usage_;
    D3DPOOL pool_;
    D3DMULTISAMPLE_TYPE multiSample_;
    int scale_;
    bool lockable_;
    bool countsForReset_;
    QuantizeFn quantize_;
    std::atomic<ULONG> refs_{1};
    CacheAlignedVector<uint32_t> pixels_;
    CacheAlignedVector<uint8_t> stencil_;
    std::vector<uint8_t> lockBytes_;
    bool locked_ = false;
    bool lockDirect_ = false;
    DWORD lockFlags_ = 0;
    RECT lockRect_{};
};

class RefTexture final : public RefCounted<IDirect3DTexture8> {
public:
    RefTexture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage,
               D3DFORMAT format, D3DPOOL pool);
    ~RefTexture() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    std::string Describe() const override;

    int LevelCount() const { return static_cast<int>(levels_.size()); }
    RefSurface* Level(int i) const { return levels_[static_cast<size_t>(i)].get(); }
    D3DFORMAT Format() const { return format_; }

private:
    std::shared_ptr<DeviceLink> link_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    std::vector<std::unique_ptr<RefSurface>> levels_;
};

// The number of levels of a full chain down to 1x1.
UINT FullChainLevels(UINT width, UINT height);

class RefVertexBuffer final : public RefCounted<IDirect3DVertexBuffer8> {
public:
    RefVertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~RefVertexBuffer() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    std::string Describe() const override;

    const uint8_t* Data() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }

private:
    std::shared_ptr<DeviceLink> link_;
    DWORD usage_;
    DWORD fvf_;
    D3DPOOL pool_;
    std::vector<uint8_t> bytes_;
    int lockDepth_ = 0;
};

class RefIndexBuffer final : public RefCounted<IDirect3DIndexBuffer8> {
public:
    RefIndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~RefIndexBuffer() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    std::string Describe() const override;

    const uint8_t* Data() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    D3DFORMAT Format() const { return format_; }

private:
    std::shared_ptr<DeviceLink> link_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    std::vector<uint8_t> bytes_;
    int lockDepth_ = 0;
};

}  // namespace D3DReference
