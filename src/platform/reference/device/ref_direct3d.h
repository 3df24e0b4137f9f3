/*
 * Declares an IDirect3D8 object that keeps its own AdapterDescription and answers each adapter
 * query from it. Reference counting and live-object tracking come from RefCounted, so the object
 * is made with new and ends with its last Release. Devices are made through CreateDevice, which
 * uses the same description as the queries.
 */
#pragma once
// The Direct3D object of the reference device: one adapter whose modes, formats, multisampling
// and caps come from an AdapterDescription, and the factory of devices.

#include "platform/reference/device/ref_object.h"
#include "platform/reference/reference.h"

namespace D3DReference {

class RefDirect3D final : public RefCounted<IDirect3D8> {
public:
    // The description is copied, so changing the source afterwards does not alter what an existing
    // object reports.
    explicit RefDirect3D(const AdapterDescription& adapter) : adapter_(adapter) {}

    // With a single adapter, the only ordinal Direct3D callers should pass to the other methods is
    // 0.
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter) override;
    HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                            BOOL Windowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                       D3DMULTISAMPLE_TYPE MultiSampleType) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override;

    std::string Describe() const override { return "Direct3D object"; }

    // Returns a reference into this object, valid only while the object lives.
    const AdapterDescription& Adapter() const { return adapter_; }

private:
    AdapterDescription adapter_;
};

}  // namespace D3DReference
