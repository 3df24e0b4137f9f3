#include "platform/reference/device/ref_device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/reference/pipeline/raster_threads.h"
#include "platform/reference/device/ref_direct3d.h"
#include "platform/reference/device/supersample.h"
#include "platform/reference/pipeline/vertex_pipeline.h"

namespace D3DReference {
namespace {

// Flag of the presentation parameters that makes the back buffer lockable.
constexpr DWORD kPresentFlagLockableBackBuffer = 0x00000001;

using D3DLimits::kMaxBufferBytes;
using D3DLimits::SizeTooLarge;

// Every resource lives in main memory: when that runs out, creation reports it as the
// platform does (E_OUTOFMEMORY) instead of throwing through the caller.
template <class T, class Make>
HRESULT CreateResource(T** out, Make make) {
    try {
        *out = make();
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

ClientSizeQuery g_clientSizeQuery = nullptr;

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

RefSurface* AsSurface(IDirect3DSurface8* s) { return static_cast<RefSurface*>(s); }

uint32_t ClearDepthValue(const FormatInfo& info, float z) {
    const uint32_t max = MaxDepthValue(info);
    if (!(z > 0.0f)) return 0;
    if (z >= 1.0f) return max;
    return static_cast<uint32_t>(static_cast<double>(z) * max + 0.5);
}

}  // namespace

void SetClientSizeQuery(ClientSizeQuery query) { g_clientSizeQuery = query; }

namespace {
std::vector<RefDevice*> g_devices;  // alive, for FinishEveryDevice
}  // namespace

void RefDevice::WaitForHandedOver() { batches_[recording_ ^ 1].Wait(); }

void RefDevice::HandOverDraws() {
    WaitForHandedOver();
    if (Batch().Empty()) return;
    Batch().Start();
    recording_ ^= 1;
}

void RefDevice::FinishDraws() {
    WaitForHandedOver();
    Batch().Fill();
}

void RefDevice::FinishEveryDevice() {
    for (RefDevice* device : g_devices) device->FinishDraws();
}

RefDevice::RefDevice(RefDirect3D* d3d, const AdapterDescription& adapter, HWND window)
    : link_(std::make_shared<DeviceLink>()), d3d_(d3d), adapter_(adapter), window_(window) {
    link_->device = this;
    g_devices.push_back(this);
    d3d_->AddRef();
    ApplyPlatformDefaults(state_, false);
}

RefDevice::~RefDevice() {
    FinishDraws();
    ReleaseBindings();
    Rebind<RefSurface>(renderTarget_, nullptr);
    Rebind<RefSurface>(depthStencil_, nullptr);
    Rebind<RefSurface>(backBuffer_, nullptr);
    Rebind<RefSurface>(autoDepth_, nullptr);
    link_->device = nullptr;
    g_devices.erase(std::find(g_devices.begin(), g_devices.end(), this));
    d3d_->Release();
}

void RefDevice::Record(const char* format, ...) {
    if (!logging_) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_.emplace_back(text);
}

std::string RefDevice::Describe() const {
    char text[96];
    std::snprintf(text, sizeof text, "Device refs %u", static_cast<unsigned>(RefCount()));
    return text;
}

HRESULT RefDevice::Initialize(const D3DPRESENT_PARAMETERS& params) {
    D3DPRESENT_PARAMETERS p = params;
    if (p.Windowed) {
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            UINT w = kDefaultClientWidth, h = kDefaultClientHeight;
            if (!g_clientSizeQuery || !g_clientSizeQuery(window_, &w, &h) || w == 0 || h == 0) {
                w = kDefaultClientWidth;
                h = kDefaultClientHeight;
            }
            if (p.BackBufferWidth == 0) p.BackBufferWidth = w;
            if (p.BackBufferHeight == 0) p.BackBufferHeight = h;
        }
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = adapter_.desktop.Format;
        if (d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, adapter_.desktop.Format, p.BackBufferFormat, TRUE) != D3D_OK) {
            return D3DERR_INVALIDCALL;
        }
    } else {
        bool found = false;
        for (const D3DDISPLAYMODE& m : adapter_.modes) {
            found = found || (m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight &&
                              m.Format == p.BackBufferFormat);
        }
        if (!found) return D3DERR_INVALIDCALL;
        if (d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, p.BackBufferFormat, p.BackBufferFormat, FALSE) != D3D_OK) {
            return D3DERR_INVALIDCALL;
        }
    }
    const FormatInfo* info = GetFormatInfo(p.BackBufferFormat);
    if (!info || !info->colour) return D3DERR_INVALIDCALL;
    if (SizeTooLarge(p.BackBufferWidth, p.BackBufferHeight, p.MultiSampleType)) return D3DERR_OUTOFVIDEOMEMORY;
    if (d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, p.BackBufferFormat, p.Windowed, p.MultiSampleType) !=
        D3D_OK) {
        return D3DERR_INVALIDCALL;
    }
    if (p.EnableAutoDepthStencil && !Contains(adapter_.depthFormats, p.AutoDepthStencilFormat)) {
        return D3DERR_INVALIDCALL;
    }
    params_ = p;
    const HRESULT hr = CreateSwapChainSurfaces(p);
    if (FAILED(hr)) return hr;
    ApplyPlatformDefaults(state_, p.EnableAutoDepthStencil != 0);
    ResetViewportToTarget();
    return D3D_OK;
}

HRESULT RefDevice::CreateSwapChainSurfaces(const D3DPRESENT_PARAMETERS& p) {
    // A multisampled back buffer and its depth are supersampled (see supersample.h).
    // Both surfaces are made before either is bound, so running out of memory keeps the old ones.
    RefSurface* back = nullptr;
    RefSurface* depth = nullptr;
    HRESULT hr = CreateResource(&back, [&] {
        return new RefSurface(link_, nullptr, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat,
                              D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, p.MultiSampleType,
                              (p.Flags & kPresentFlagLockableBackBuffer) != 0, false);
    });
    if (SUCCEEDED(hr) && p.EnableAutoDepthStencil) {
        hr = CreateResource(&depth, [&] {
            return new RefSurface(link_, nullptr, p.BackBufferWidth, p.BackBufferHeight, p.AutoDepthStencilFormat,
                                  D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, p.MultiSampleType,
                                  p.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE, false);
        });
    }
    if (FAILED(hr)) {
        if (back) back->Release();
        return hr;
    }
    Rebind<RefSurface>(backBuffer_, back);
    back->Release();
    Rebind<RefSurface>(renderTarget_, backBuffer_);
    Rebind<RefSurface>(autoDepth_, depth);
    if (depth) depth->Release();
    Rebind<RefSurface>(depthStencil_, autoDepth_);
    return D3D_OK;
}

void RefDevice::ReleaseBindings() {
    for (RefTexture*& t : state_.textures) Rebind<RefTexture>(t, nullptr);
    Rebind<RefVertexBuffer>(stream_, nullptr);
    Rebind<RefIndexBuffer>(indices_, nullptr);
}

void RefDevice::ResetViewportToTarget() {
    state_.viewport = D3DVIEWPORT8{0, 0, static_cast<DWORD>(renderTarget_->Width()),
                                   static_cast<DWORD>(renderTarget_->Height()), 0.0f, 1.0f};
}

void RefDevice::Lose(int lostFrames) {
    lostFrames_ = std::max(0, lostFrames);
    needsReset_ = true;
}

HRESULT RefDevice::TestCooperativeLevel() {
    Record("TestCooperativeLevel");
    if (lostFrames_ > 0) {
        --lostFrames_;
        return D3DERR_DEVICELOST;
    }
    return needsReset_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT RefDevice::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (!pCaps) return D3DERR_INVALIDCALL;
    *pCaps = adapter_.caps;
    return D3D_OK;
}

HRESULT RefDevice::GetDisplayMode(D3DDISPLAYMODE* pMode) {
    if (!pMode) return D3DERR_INVALIDCALL;
    if (params_.Windowed) {
        *pMode = adapter_.desktop;
    } else {
        *pMode = D3DDISPLAYMODE{params_.BackBufferWidth, params_.BackBufferHeight, adapter_.desktop.RefreshRate,
                                params_.BackBufferFormat};
    }
    return D3D_OK;
}

HRESULT RefDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    Record("Reset");
    if (!pPresentationParameters) return D3DERR_INVALIDCALL;
    if (lostFrames_ > 0) return D3DERR_DEVICELOST;
    // The platform refuses to reset while default-pool resources exist.
    if (link_->defaultPoolResources > 0) {
        needsReset_ = true;
        return D3DERR_INVALIDCALL;
    }
    FinishDraws();
    ReleaseBindings();
    const D3DPRESENT_PARAMETERS old = params_;
    const HRESULT hr = Initialize(*pPresentationParameters);
    if (FAILED(hr)) {
        params_ = old;
        needsReset_ = true;
        return hr;
    }
    inScene_ = false;
    needsReset_ = false;
    return D3D_OK;
}

HRESULT RefDevice::Present(const RECT*, const RECT*, HWND, const void*) {
    Record("Present");
    FinishDraws();
    if (lostFrames_ > 0 || needsReset_) return D3DERR_DEVICELOST;
    if (Presenter* presenter = GetPresenter()) {
        const int w = backBuffer_->Width(), h = backBuffer_->Height();
        if (backBuffer_->Scale() == 1) {
            presenter->PresentFrame(Frame{backBuffer_->Pixels(), w, h, w});
            return D3D_OK;
        }
        // The viewer sees the resolved picture; the buffer is kept between frames.
        try {
            resolved_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        ResolveBlocks(backBuffer_->Pixels(), static_cast<size_t>(backBuffer_->StoreWidth()), 0, 0, w, h,
                      resolved_.data(), static_cast<size_t>(w));
        if (QuantizeFn q = backBuffer_->Quantizer()) {
            for (int y = 0; y < h; ++y) q(resolved_.data() + static_cast<size_t>(y) * w, w);
        }
        presenter->PresentFrame(Frame{resolved_.data(), w, h, w});
    }
    return D3D_OK;
}

HRESULT RefDevice::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface8** ppBackBuffer) {
    if (!ppBackBuffer || BackBuffer != 0) return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_;
    return D3D_OK;
}

HRESULT RefDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture8** ppTexture) {
    Record("CreateTexture %u %u %u 0x%x %u %u", Width, Height, Levels, Usage, static_cast<unsigned>(Format),
           static_cast<unsigned>(Pool));
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (Width == 0 || Height == 0 || Width > adapter_.caps.MaxTextureWidth || Height > adapter_.caps.MaxTextureHeight) {
        return D3DERR_INVALIDCALL;
    }
    const FormatInfo* info = GetFormatInfo(Format);
    if (!info || !info->colour || !Contains(adapter_.textureFormats, Format)) return D3DERR_INVALIDCALL;
    if (Usage & D3DUSAGE_RENDERTARGET) {
        if (Pool != D3DPOOL_DEFAULT || !Contains(adapter_.renderTargetFormats, Format)) return D3DERR_INVALIDCALL;
    }
    if (Usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    RefTexture* texture = nullptr;
    const HRESULT hr =
        CreateResource(&texture, [&] { return new RefTexture(link_, Width, Height, Levels, Usage, Format, Pool); });
    *ppTexture = texture;
    return hr;
}

HRESULT RefDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                      IDirect3DVertexBuffer8** ppVertexBuffer) {
    Record("CreateVertexBuffer %u 0x%x 0x%x %u", Length, Usage, FVF, static_cast<unsigned>(Pool));
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (Length == 0) return D3DERR_INVALIDCALL;
    if (Length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    RefVertexBuffer* buffer = nullptr;
    const HRESULT hr = CreateResource(&buffer, [&] { return new RefVertexBuffer(link_, Length, Usage, FVF, Pool); });
    *ppVertexBuffer = buffer;
    return hr;
}

HRESULT RefDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     IDirect3DIndexBuffer8** ppIndexBuffer) {
    Record("CreateIndexBuffer %u 0x%x %u %u", Length, Usage, static_cast<unsigned>(Format),
           static_cast<unsigned>(Pool));
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    if (Length == 0 || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    if (Length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    RefIndexBuffer* buffer = nullptr;
    const HRESULT hr = CreateResource(&buffer, [&] { return new RefIndexBuffer(link_, Length, Usage, Format, Pool); });
    *ppIndexBuffer = buffer;
    return hr;
}

HRESULT RefDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      BOOL Lockable, IDirect3DSurface8** ppSurface) {
    Record("CreateRenderTarget %u %u %u %u %d", Width, Height, static_cast<unsigned>(Format),
           static_cast<unsigned>(MultiSample), Lockable);
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const FormatInfo* info = GetFormatInfo(Format);
    if (Width == 0 || Height == 0 || !info || !info->colour || !Contains(adapter_.renderTargetFormats, Format)) {
        return D3DERR_INVALIDCALL;
    }
    if (d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, Format, params_.Windowed, MultiSample) != D3D_OK) {
        return D3DERR_INVALIDCALL;
    }
    if (SizeTooLarge(Width, Height, MultiSample)) return D3DERR_OUTOFVIDEOMEMORY;
    RefSurface* surface = nullptr;
    const HRESULT hr = CreateResource(&surface, [&] {
        return new RefSurface(link_, nullptr, Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                              MultiSample, Lockable != 0, true);
    });
    *ppSurface = surface;
    return hr;
}

HRESULT RefDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                             D3DMULTISAMPLE_TYPE MultiSample, IDirect3DSurface8** ppSurface) {
    Record("CreateDepthStencilSurface %u %u %u %u", Width, Height, static_cast<unsigned>(Format),
           static_cast<unsigned>(MultiSample));
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const FormatInfo* info = GetFormatInfo(Format);
    if (Width == 0 || Height == 0 || !info || !info->depth || !Contains(adapter_.depthFormats, Format)) {
        return D3DERR_INVALIDCALL;
    }
    if (MultiSample != D3DMULTISAMPLE_NONE && !Contains(adapter_.multiSampleTypes, MultiSample)) {
        return D3DERR_INVALIDCALL;
    }
    if (SizeTooLarge(Width, Height, MultiSample)) return D3DERR_OUTOFVIDEOMEMORY;
    RefSurface* surface = nullptr;
    const HRESULT hr = CreateResource(&surface, [&] {
        return new RefSurface(link_, nullptr, Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                              MultiSample, Format == D3DFMT_D16_LOCKABLE, true);
    });
    *ppSurface = surface;
    return hr;
}

HRESULT RefDevice::CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface) {
    Record("CreateImageSurface %u %u %u", Width, Height, static_cast<unsigned>(Format));
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const FormatInfo* info = GetFormatInfo(Format);
    if (Width == 0 || Height == 0 || !info || !info->colour) return D3DERR_INVALIDCALL;
    if (SizeTooLarge(Width, Height)) return D3DERR_OUTOFVIDEOMEMORY;
    RefSurface* surface = nullptr;
    const HRESULT hr = CreateResource(&surface, [&] {
        return new RefSurface(link_, nullptr, Width, Height, Format, 0, D3DPOOL_SYSTEMMEM, D3DMULTISAMPLE_NONE,
                              true, false);
    });
    *ppSurface = surface;
    return hr;
}

HRESULT RefDevice::CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                             IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) {
    Record("CopyRects %u", cRects);
    RefSurface* src = AsSurface(pSourceSurface);
    RefSurface* dst = AsSurface(pDestinationSurface);
    if (!src || !dst || src == dst || src->Format() != dst->Format() || !src->IsColor()) return D3DERR_INVALIDCALL;
    // A multisampled source is resolved into a plain destination (or copied sample for sample
    // into one of the same kind); samples cannot be made up from a plain source.
    if (dst->Scale() != 1 && dst->Scale() != src->Scale()) return D3DERR_INVALIDCALL;
    if (src->IsLocked() || dst->IsLocked()) return D3DERR_INVALIDCALL;
    // A copy of samples into the current target waits with its draws, tile by tile; its source
    // is final by then, as only the target is drawn into (and a change of target fills first).
    const bool batched = dst == renderTarget_ && src->Scale() == dst->Scale() && !(lostFrames_ > 0 || needsReset_);
    if (!batched) FinishDraws();
    const RECT whole{0, 0, src->Width(), src->Height()};
    const UINT count = pSourceRectsArray ? cRects : 1;
    for (UINT i = 0; i < count; ++i) {
        const RECT r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
        const POINT at = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
        // In 64 bits: a point or rectangle near the limits of LONG must not wrap past the checks.
        const int64_t w = static_cast<int64_t>(r.right) - r.left, h = static_cast<int64_t>(r.bottom) - r.top;
        if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || r.right > src->Width() || r.bottom > src->Height() ||
            at.x < 0 || at.y < 0 || at.x + w > dst->Width() || at.y + h > dst->Height()) {
            return D3DERR_INVALIDCALL;
        }
        if (src->Scale() != dst->Scale()) {
            const size_t dstPitch = static_cast<size_t>(dst->StoreWidth());
            uint32_t* to = dst->Pixels() + static_cast<size_t>(at.y) * dstPitch + at.x;
            ResolveBlocks(src->Pixels(), static_cast<size_t>(src->StoreWidth()), r.left, r.top, static_cast<int>(w),
                          static_cast<int>(h), to, dstPitch);
            if (QuantizeFn q = dst->Quantizer()) {
                for (int64_t y = 0; y < h; ++y) q(to + static_cast<size_t>(y) * dstPitch, static_cast<int>(w));
            }
            continue;
        }
        const int64_t scale = src->Scale();
        const int64_t sw = w * scale, sh = h * scale;
        if (batched) {
            CopyItem copy;
            copy.x0 = static_cast<int>(at.x * scale);
            copy.y0 = static_cast<int>(at.y * scale);
            copy.x1 = static_cast<int>(at.x * scale + sw);
            copy.y1 = static_cast<int>(at.y * scale + sh);
            copy.from = src->Pixels() + static_cast<size_t>(r.top * scale) * src->StoreWidth() + r.left * scale;
            copy.fromPitch = src->StoreWidth();
            copy.to = dst->Pixels();
            copy.toPitch = dst->StoreWidth();
            if (Batch().Full()) HandOverDraws();
            Batch().AddCopy(copy, dst->StoreWidth());
            continue;
        }
        const auto copyRows = [&](int begin, int end) {
            for (int64_t y = begin; y < end; ++y) {
                const uint32_t* from =
                    src->Pixels() + static_cast<size_t>(r.top * scale + y) * src->StoreWidth() + r.left * scale;
                uint32_t* to = dst->Pixels() + static_cast<size_t>(at.y * scale + y) * dst->StoreWidth() + at.x * scale;
                std::memcpy(to, from, static_cast<size_t>(sw) * sizeof(uint32_t));
            }
        };
        RasterThreads::ForBands(static_cast<int>(sh), static_cast<size_t>(sw) * static_cast<size_t>(sh), copyRows);
    }
    return D3D_OK;
}

HRESULT RefDevice::SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) {
    Record("SetRenderTarget #%u #%u", pRenderTarget ? AsSurface(pRenderTarget)->serial : 0,
           pNewZStencil ? AsSurface(pNewZStencil)->serial : 0);
    RefSurface* target = pRenderTarget ? AsSurface(pRenderTarget) : renderTarget_;
    RefSurface* depth = AsSurface(pNewZStencil);
    const D3DChecks::SurfaceFacts depthFacts = depth ? depth->Facts() : D3DChecks::SurfaceFacts{};
    const HRESULT checked = D3DChecks::CheckRenderTargetChange(target->Facts(), depth ? &depthFacts : nullptr);
    if (FAILED(checked)) return checked;
    // What was drawn into the old target fills while the new one's draws are set up; anything
    // that reads those pixels waits for it (FinishDraws).
    HandOverDraws();
    Rebind(renderTarget_, target);
    Rebind(depthStencil_, depth);
    ResetViewportToTarget();
    return D3D_OK;
}

HRESULT RefDevice::GetRenderTarget(IDirect3DSurface8** ppRenderTarget) {
    if (!ppRenderTarget) return D3DERR_INVALIDCALL;
    renderTarget_->AddRef();
    *ppRenderTarget = renderTarget_;
    return D3D_OK;
}

HRESULT RefDevice::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) {
    if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
    *ppZStencilSurface = depthStencil_;
    if (!depthStencil_) return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    return D3D_OK;
}

HRESULT RefDevice::BeginScene() {
    Record("BeginScene");
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT RefDevice::EndScene() {
    Record("EndScene");
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT RefDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
    Record("Clear %u 0x%x 0x%08x %g %u", Count, Flags, Color, static_cast<double>(Z), Stencil);
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && !depthStencil_->Info().stencil) return D3DERR_INVALIDCALL;
    if (lostFrames_ > 0 || needsReset_) return D3D_OK;
    const D3DVIEWPORT8& vp = state_.viewport;
    const D3DRECT viewRect{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                           static_cast<LONG>(vp.Y + vp.Height)};
    // Rectangles are in pixels; a multisampled target clears every sample of them.
    const LONG scale = renderTarget_->Scale();
    uint32_t color = Color;
    if (QuantizeFn q = renderTarget_->Quantizer()) q(&color, 1);
    const uint32_t depthValue = depthStencil_ ? ClearDepthValue(depthStencil_->Info(), Z) : 0;
    const uint8_t stencilValue =
        depthStencil_ ? static_cast<uint8_t>(Stencil & MaxStencilValue(depthStencil_->Format())) : 0;
    const DWORD rectCount = pRects ? Count : 1;
    for (DWORD i = 0; i < rectCount; ++i) {
        D3DRECT r = pRects ? pRects[i] : viewRect;
        // Clipped to the viewport and the target; what is left of an outside or inverted
        // rectangle is empty.
        r.x1 = std::max(r.x1, viewRect.x1);
        r.y1 = std::max(r.y1, viewRect.y1);
        r.x2 = std::min({r.x2, viewRect.x2, static_cast<LONG>(renderTarget_->Width())});
        r.y2 = std::min({r.y2, viewRect.y2, static_cast<LONG>(renderTarget_->Height())});
        if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
        // Cleared with the draws around it, tile by tile (draw_batch.h).
        ClearItem clear;
        clear.x0 = static_cast<int>(r.x1 * scale);
        clear.y0 = static_cast<int>(r.y1 * scale);
        clear.x1 = static_cast<int>(r.x2 * scale);
        clear.y1 = static_cast<int>(r.y2 * scale);
        if (Flags & D3DCLEAR_TARGET) {
            clear.color = renderTarget_->Pixels();
            clear.colorPitch = renderTarget_->StoreWidth();
            clear.colorValue = color;
        }
        if (depthStencil_) {
            if (Flags & D3DCLEAR_ZBUFFER) clear.depth = depthStencil_->Pixels();
            if (Flags & D3DCLEAR_STENCIL) clear.stencil = depthStencil_->Stencil();
            clear.depthPitch = depthStencil_->StoreWidth();
            clear.depthWidth = depthStencil_->StoreWidth();
            clear.depthHeight = depthStencil_->StoreHeight();
            clear.depthValue = depthValue;
            clear.stencilValue = stencilValue;
        }
        if (!clear.color && !clear.depth && !clear.stencil) continue;
        if (Batch().Full()) HandOverDraws();
        Batch().AddClear(clear, renderTarget_->StoreWidth());
    }
    return D3D_OK;
}

HRESULT RefDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    Record("SetTransform %u", static_cast<unsigned>(State));
    if (!pMatrix) return D3DERR_INVALIDCALL;
    if (State == D3DTS_WORLD) {
        state_.world = *pMatrix;
    } else if (State == D3DTS_VIEW) {
        state_.view = *pMatrix;
    } else if (State == D3DTS_PROJECTION) {
        state_.projection = *pMatrix;
    } else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7) {
        state_.texture[State - D3DTS_TEXTURE0] = *pMatrix;
    } else {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT RefDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    if (State == D3DTS_WORLD) {
        *pMatrix = state_.world;
    } else if (State == D3DTS_VIEW) {
        *pMatrix = state_.view;
    } else if (State == D3DTS_PROJECTION) {
        *pMatrix = state_.projection;
    } else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7) {
        *pMatrix = state_.texture[State - D3DTS_TEXTURE0];
    } else {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT RefDevice::SetViewport(const D3DVIEWPORT8* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    Record("SetViewport %u %u %u %u %g %g", pViewport->X, pViewport->Y, pViewport->Width, pViewport->Height,
           static_cast<double>(pViewport->MinZ), static_cast<double>(pViewport->MaxZ));
    const uint64_t right = static_cast<uint64_t>(pViewport->X) + pViewport->Width;
    const uint64_t bottom = static_cast<uint64_t>(pViewport->Y) + pViewport->Height;
    const uint64_t targetWidth = static_cast<uint64_t>(renderTarget_->Width());
    const uint64_t targetHeight = static_cast<uint64_t>(renderTarget_->Height());
    if (right > targetWidth || bottom > targetHeight ||
        !(pViewport->MinZ >= 0.0f && pViewport->MaxZ <= 1.0f && pViewport->MinZ <= pViewport->MaxZ)) {
        return D3DERR_INVALIDCALL;
    }
    state_.viewport = *pViewport;
    return D3D_OK;
}

HRESULT RefDevice::GetViewport(D3DVIEWPORT8* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = state_.viewport;
    return D3D_OK;
}

HRESULT RefDevice::SetMaterial(const D3DMATERIAL8* pMaterial) {
    Record("SetMaterial");
    if (!pMaterial) return D3DERR_INVALIDCALL;
    state_.material = *pMaterial;
    return D3D_OK;
}

HRESULT RefDevice::GetMaterial(D3DMATERIAL8* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = state_.material;
    return D3D_OK;
}

HRESULT RefDevice::SetLight(DWORD Index, const D3DLIGHT8* pLight) {
    Record("SetLight %u", Index);
    if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL || pLight->Range < 0.0f) {
        return D3DERR_INVALIDCALL;
    }
    if (Index > kMaxLightIndex) return D3DERR_INVALIDCALL;
    if (Index >= state_.lights.size()) state_.lights.resize(static_cast<size_t>(Index) + 1);
    state_.lights[Index].light = *pLight;
    return D3D_OK;
}

HRESULT RefDevice::GetLight(DWORD Index, D3DLIGHT8* pLight) {
    if (!pLight || Index >= state_.lights.size()) return D3DERR_INVALIDCALL;
    *pLight = state_.lights[Index].light;
    return D3D_OK;
}

HRESULT RefDevice::LightEnable(DWORD Index, BOOL Enable) {
    Record("LightEnable %u %d", Index, Enable);
    if (Index > kMaxLightIndex) return D3DERR_INVALIDCALL;
    if (Index >= state_.lights.size()) {
        // Enabling a light never set gives the platform's default: white, directional, along +z.
        state_.lights.resize(static_cast<size_t>(Index) + 1);
        D3DLIGHT8& l = state_.lights[Index].light;
        l = D3DLIGHT8{};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    }
    state_.lights[Index].enabled = Enable != 0;
    return D3D_OK;
}

HRESULT RefDevice::GetLightEnable(DWORD Index, BOOL* pEnable) {
    if (!pEnable || Index >= state_.lights.size()) return D3DERR_INVALIDCALL;
    *pEnable = state_.lights[Index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT RefDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    Record("SetRenderState %u %u", static_cast<unsigned>(State), Value);
    if (State >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
    state_.renderStates[State] = Value;
    return D3D_OK;
}

HRESULT RefDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (!pValue || State >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
    *pValue = state_.renderStates[State];
    return D3D_OK;
}

HRESULT RefDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    Record("SetTexture %u #%u", Stage, pTexture ? static_cast<RefTexture*>(pTexture)->serial : 0);
    if (Stage >= kD3DTextureStageCount) return D3DERR_INVALIDCALL;
    Rebind(state_.textures[Stage], static_cast<RefTexture*>(pTexture));
    return D3D_OK;
}

HRESULT RefDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
    if (!ppTexture || Stage >= kD3DTextureStageCount) return D3DERR_INVALIDCALL;
    *ppTexture = state_.textures[Stage];
    if (*ppTexture) (*ppTexture)->AddRef();
    return D3D_OK;
}

HRESULT RefDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    Record("SetTextureStageState %u %u %u", Stage, static_cast<unsigned>(Type), Value);
    if (Stage >= kD3DTextureStageCount || Type >= kD3DTextureStageStateCount) return D3DERR_INVALIDCALL;
    state_.stageStates[Stage][Type] = Value;
    return D3D_OK;
}

HRESULT RefDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (!pValue || Stage >= kD3DTextureStageCount || Type >= kD3DTextureStageStateCount) return D3DERR_INVALIDCALL;
    *pValue = state_.stageStates[Stage][Type];
    return D3D_OK;
}

HRESULT RefDevice::SetVertexShader(DWORD Handle) {
    Record("SetVertexShader 0x%x", Handle);
    if (!LayoutOf(Handle).valid) return D3DERR_INVALIDCALL;
    state_.fvf = Handle;
    return D3D_OK;
}

HRESULT RefDevice::GetVertexShader(DWORD* pHandle) {
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = state_.fvf;
    return D3D_OK;
}

HRESULT RefDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) {
    Record("SetStreamSource %u #%u %u", StreamNumber,
           pStreamData ? static_cast<RefVertexBuffer*>(pStreamData)->serial : 0, Stride);
    if (StreamNumber != 0) return D3DERR_INVALIDCALL;
    Rebind(stream_, static_cast<RefVertexBuffer*>(pStreamData));
    streamStride_ = Stride;
    return D3D_OK;
}

HRESULT RefDevice::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
    Record("SetIndices #%u %u", pIndexData ? static_cast<RefIndexBuffer*>(pIndexData)->serial : 0, BaseVertexIndex);
    Rebind(indices_, static_cast<RefIndexBuffer*>(pIndexData));
    baseVertexIndex_ = BaseVertexIndex;
    return D3D_OK;
}

// ---- Controls of reference.h that reach a device.

void LoseDevice(IDirect3DDevice8* device, int lostFrames) {
    if (device) static_cast<RefDevice*>(device)->Lose(lostFrames);
}

void EnableCallLog(IDirect3DDevice8* device, bool enable) {
    if (device) static_cast<RefDevice*>(device)->EnableLog(enable);
}

const std::vector<std::string>& GetCallLog(IDirect3DDevice8* device) {
    static const std::vector<std::string> empty;
    return device ? static_cast<RefDevice*>(device)->Log() : empty;
}

void ClearCallLog(IDirect3DDevice8* device) {
    if (device) static_cast<RefDevice*>(device)->Log().clear();
}

}  // namespace D3DReference
