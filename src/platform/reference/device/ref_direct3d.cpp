#include "platform/reference/device/ref_direct3d.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d/device_choice.h"
#include "platform/reference/device/ref_device.h"
#include "platform/reference/pipeline/raster_threads.h"

namespace D3DReference {
namespace {

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void CopyText(char* dst, const std::string& src) {
    const size_t n = std::min(src.size(), kD3DAdapterTextSize - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace

bool RefDirect3D::IsDisplayFormat(D3DFORMAT format) const {
    if (Contains(adapter_.fullScreenFormats, format) || Contains(adapter_.windowedFormats, format)) return true;
    for (const D3DDISPLAYMODE& m : adapter_.modes) {
        if (m.Format == format) return true;
    }
    return adapter_.desktop.Format == format;
}

HRESULT RefDirect3D::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER8* pIdentifier) {
    if (Adapter != 0 || !pIdentifier || adapter_.failAdapterIdentifier) return D3DERR_INVALIDCALL;
    std::memset(pIdentifier, 0, sizeof *pIdentifier);
    CopyText(pIdentifier->Driver, adapter_.driver);
    CopyText(pIdentifier->Description, adapter_.description);
    return D3D_OK;
}

UINT RefDirect3D::GetAdapterModeCount(UINT Adapter) {
    return Adapter == 0 ? static_cast<UINT>(adapter_.modes.size()) : 0;
}

HRESULT RefDirect3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
    if (Adapter != 0 || !pMode || Mode >= adapter_.modes.size()) return D3DERR_INVALIDCALL;
    *pMode = adapter_.modes[Mode];
    return D3D_OK;
}

HRESULT RefDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
    if (Adapter != 0 || !pMode || adapter_.failDisplayMode) return D3DERR_INVALIDCALL;
    *pMode = adapter_.desktop;
    return D3D_OK;
}

HRESULT RefDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                     D3DFORMAT BackBufferFormat, BOOL Windowed) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (CheckType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    const auto& formats = Windowed ? adapter_.windowedFormats : adapter_.fullScreenFormats;
    if (!Contains(formats, DisplayFormat)) return D3DERR_NOTAVAILABLE;
    // The back buffer may carry alpha over a display format without it.
    const bool backOk = BackBufferFormat == DisplayFormat ||
                        (DisplayFormat == D3DFMT_X8R8G8B8 && BackBufferFormat == D3DFMT_A8R8G8B8);
    return backOk ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT RefDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                       D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL || !IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
    if (Usage & D3DUSAGE_DEPTHSTENCIL) {
        return RType == D3DRTYPE_SURFACE && Contains(adapter_.depthFormats, CheckFormat) ? D3D_OK
                                                                                         : D3DERR_NOTAVAILABLE;
    }
    if ((Usage & D3DUSAGE_RENDERTARGET) && !Contains(adapter_.renderTargetFormats, CheckFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    if (RType == D3DRTYPE_TEXTURE || RType == D3DRTYPE_SURFACE) {
        return Contains(adapter_.textureFormats, CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (RType == D3DRTYPE_VERTEXBUFFER || RType == D3DRTYPE_INDEXBUFFER) return D3D_OK;
    return D3DERR_NOTAVAILABLE;
}

HRESULT RefDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (MultiSampleType == D3DMULTISAMPLE_NONE) return D3D_OK;
    const bool mode = Windowed ? adapter_.multiSampleWindowed : adapter_.multiSampleFullScreen;
    const bool ok = mode && Contains(adapter_.multiSampleTypes, MultiSampleType) &&
                    (Contains(adapter_.multiSampleFormats, SurfaceFormat) ||
                     Contains(adapter_.depthFormats, SurfaceFormat));
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT RefDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                            D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL || !IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
    if (!Contains(adapter_.depthFormats, DepthStencilFormat)) return D3DERR_NOTAVAILABLE;
    if (Contains(adapter_.depthMismatches, std::make_pair(RenderTargetFormat, DepthStencilFormat))) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT RefDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
    if (Adapter != 0 || !pCaps || adapter_.failDeviceCaps) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *pCaps = adapter_.caps;
    return D3D_OK;
}

HRESULT RefDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                                  D3DPRESENT_PARAMETERS* pPresentationParameters,
                                  IDirect3DDevice8** ppReturnedDeviceInterface) {
    if (!ppReturnedDeviceInterface) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (Adapter != 0 || !pPresentationParameters) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL || adapter_.failCreateDevice) return D3DERR_NOTAVAILABLE;
    RefDevice* device = new RefDevice(this, adapter_, hFocusWindow);
    const HRESULT hr = device->Initialize(*pPresentationParameters);
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}

namespace {

IDirect3D8* CreateReferenceDirect3D(UINT SDKVersion) {
    const AdapterDescription& adapter = GetAdapter();
    if (SDKVersion != D3D_SDK_VERSION || adapter.failCreate) return nullptr;
    return new RefDirect3D(adapter);
}

}  // namespace

void RegisterDevice() {
    RegisterDirect3DFactory(DeviceKind::Reference, CreateReferenceDirect3D);
    RegisterDeviceFinisher(DeviceKind::Reference, RefDevice::FinishEveryDevice);
    // Presenters copy frames over the raster threads too.
    D3DOutput::SetBandRunner(RasterThreads::ForBands);
}

}  // namespace D3DReference
