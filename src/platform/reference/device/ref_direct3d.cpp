/*
 * Answers adapter questions from a stored AdapterDescription and creates reference devices. The
 * query methods hold no logic of their own: they hand adapter_ to the D3DAdapter functions and
 * return their result. CreateDevice runs in two stages, first a check of the arguments against the
 * description, then construction and Initialize of a RefDevice. RegisterDevice connects all this
 * to the rest of the program by registering the factory, the draw finisher and the band runner
 * under the reference device kind.
 */
#include "platform/reference/device/ref_direct3d.h"

#include "platform/d3d/device_choice.h"
#include "platform/reference/device/ref_device.h"
#include "platform/reference/pipeline/raster_threads.h"

namespace D3DReference {

// With failAdapterIdentifier set the call fails before pIdentifier is touched. The flags argument
// is unnamed and has no effect on the answer.
HRESULT RefDirect3D::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER8* pIdentifier) {
    if (adapter_.failAdapterIdentifier) return D3DERR_INVALIDCALL;
    return D3DAdapter::IdentifyAdapter(Adapter, adapter_.driver, adapter_.description, pIdentifier);
}

UINT RefDirect3D::GetAdapterModeCount(UINT Adapter) { return D3DAdapter::ModeCount(adapter_, Adapter); }

HRESULT RefDirect3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
    return D3DAdapter::EnumMode(adapter_, Adapter, Mode, pMode);
}

HRESULT RefDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
    return D3DAdapter::DesktopMode(adapter_, Adapter, pMode);
}

HRESULT RefDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                     D3DFORMAT BackBufferFormat, BOOL Windowed) {
    return D3DAdapter::CheckDeviceType(adapter_, Adapter, CheckType, DisplayFormat, BackBufferFormat, Windowed);
}

HRESULT RefDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                       D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
    return D3DAdapter::CheckDeviceFormat(adapter_, Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
}

HRESULT RefDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) {
    return D3DAdapter::CheckDeviceMultiSampleType(adapter_, Adapter, DeviceType, SurfaceFormat, Windowed,
                                                  MultiSampleType);
}

HRESULT RefDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                            D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) {
    return D3DAdapter::CheckDepthStencilMatch(adapter_, Adapter, DeviceType, AdapterFormat, RenderTargetFormat,
                                              DepthStencilFormat);
}

HRESULT RefDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
    return D3DAdapter::DeviceCaps(adapter_, Adapter, DeviceType, pCaps);
}

HRESULT RefDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                                  D3DPRESENT_PARAMETERS* pPresentationParameters,
                                  IDirect3DDevice8** ppReturnedDeviceInterface) {
    // Checked before anything is allocated, so a refusal leaves nothing to undo. The parameters
    // are dereferenced below on the strength of this check.
    const HRESULT checked = D3DAdapter::CheckCreateDevice(adapter_, Adapter, DeviceType, pPresentationParameters,
                                                          ppReturnedDeviceInterface);
    if (FAILED(checked)) return checked;
    RefDevice* device = new RefDevice(this, adapter_, hFocusWindow);
    const HRESULT hr = device->Initialize(*pPresentationParameters);
    // A new device holds one reference, so this single Release deletes it. The caller's pointer is
    // written only after Initialize has succeeded.
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}

namespace {

// Returns null when the caller was built against another SDK version or the description asks for
// creation to fail. Otherwise the caller owns the one reference the new object starts with.
IDirect3D8* CreateReferenceDirect3D(UINT SDKVersion) {
    const AdapterDescription& adapter = GetAdapter();
    if (SDKVersion != D3D_SDK_VERSION || adapter.failCreate) return nullptr;
    return new RefDirect3D(adapter);
}

}  // namespace

void RegisterDevice() {
    RegisterDirect3DFactory(DeviceKind::Reference, CreateReferenceDirect3D);
    // The finisher is a static function that covers every living device, so it can be registered
    // before any device exists.
    RegisterDeviceFinisher(DeviceKind::Reference, RefDevice::FinishEveryDevice);
    // Presenters copy frames over the raster threads too.
    D3DOutput::SetBandRunner(RasterThreads::ForBands);
}

}  // namespace D3DReference
