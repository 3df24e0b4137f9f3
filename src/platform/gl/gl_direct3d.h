/*
 * Declares the root object an application queries before it has a device, then uses to create one.
 * The capability queries take an adapter index and, for the format checks, a device type, and
 * answer through an HRESULT, with details going to an out pointer where there is one. GetAdapter
 * and Contains stand outside the class, so other code can consult the same adapter description and
 * format lists without holding an instance.
 */
#pragma once
// The Direct3D object of the GPU device: the adapter it describes (the same modes, formats and
// limits as the reference device's default adapter, so the engine chooses alike) and device
// creation.

#include <vector>

#include "platform/d3d/adapter_description.h"
#include "platform/gl/gl_resources.h"

namespace D3DGl {

using D3DAdapter::AdapterDescription;

const AdapterDescription& GetAdapter();
bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT format);

// Reference counting comes from GlRefCounted, so only the IDirect3D8 queries are declared here.
class GlDirect3D final : public GlRefCounted<IDirect3D8> {
public:
    // With one adapter, index 0 (D3DADAPTER_DEFAULT) is the sole valid Adapter argument.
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
};

}  // namespace D3DGl
