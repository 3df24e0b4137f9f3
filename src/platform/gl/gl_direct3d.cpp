#include "platform/gl/gl_direct3d.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/d3d/device_choice.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_device_impl.h"

namespace D3DGl {
namespace {

constexpr UINT kRefreshRate = 60;
// As the reference device: a 4096 post-processing target for a 4K picture, and supersampled
// surfaces, fit; picture textures stay bounded by the engine's texture budget.
constexpr DWORD kMaxTextureSize = 8192;
constexpr DWORD kMaxTextureStages = 8;
constexpr DWORD kMaxStreamStride = 256;
constexpr UINT kModeSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

AdapterInfo MakeAdapter() {
    AdapterInfo a;
    for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
        for (const auto& size : kModeSizes) a.modes.push_back(D3DDISPLAYMODE{size[0], size[1], kRefreshRate, format});
    }
    a.desktop = D3DDISPLAYMODE{1024, 768, kRefreshRate, D3DFMT_X8R8G8B8};
    a.displayFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R8G8B8};
    a.depthFormats = {D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8};
    a.multiSampleFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    D3DCAPS8& caps = a.caps;
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_TEXTUREVIDEOMEMORY;
    caps.TextureCaps =
        D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_PROJECTED;
    caps.MaxTextureWidth = caps.MaxTextureHeight = kMaxTextureSize;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = kMaxTextureSize;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1.0e10f;
    caps.GuardBandLeft = caps.GuardBandTop = -8192.0f;
    caps.GuardBandRight = caps.GuardBandBottom = 8192.0f;
    caps.MaxTextureBlendStages = kMaxTextureStages;
    caps.MaxSimultaneousTextures = 1;
    caps.MaxActiveLights = kMaxActiveLights;
    caps.MaxPointSize = 1.0f;
    caps.MaxPrimitiveCount = kMaxPrimitiveCount;
    caps.MaxVertexIndex = kMaxPrimitiveCount;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = kMaxStreamStride;
    return a;
}

bool IsDisplayFormat(D3DFORMAT format) { return Contains(GetAdapter().displayFormats, format); }

void CopyText(char* dst, const char* src) {
    const size_t n = std::min(std::strlen(src), kD3DAdapterTextSize - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

IDirect3D8* CreateGlDirect3D(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new GlDirect3D();
}

}  // namespace

AdapterInfo& MutableAdapter() {
    static AdapterInfo adapter = MakeAdapter();
    return adapter;
}

const AdapterInfo& GetAdapter() { return MutableAdapter(); }

void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes, const D3DDISPLAYMODE& desktop) {
    AdapterInfo& adapter = MutableAdapter();
    if (modes.empty()) {
        adapter = MakeAdapter();
        return;
    }
    adapter.modes = modes;
    adapter.desktop = desktop;
}

bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT format) {
    return std::find(list.begin(), list.end(), format) != list.end();
}

HRESULT GlDirect3D::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER8* pIdentifier) {
    if (Adapter != 0 || !pIdentifier) return D3DERR_INVALIDCALL;
    std::memset(pIdentifier, 0, sizeof *pIdentifier);
    CopyText(pIdentifier->Driver, "tessaly_gl");
    const char* renderer = nullptr;
    if (HasContext()) renderer = reinterpret_cast<const char*>(Gl().GetString(GL_RENDERER));
    const std::string description = std::string("Tessaly OpenGL device") + (renderer ? std::string(" (") + renderer + ")" : "");
    CopyText(pIdentifier->Description, description.c_str());
    return D3D_OK;
}

UINT GlDirect3D::GetAdapterModeCount(UINT Adapter) {
    return Adapter == 0 ? static_cast<UINT>(GetAdapter().modes.size()) : 0;
}

HRESULT GlDirect3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
    if (Adapter != 0 || !pMode || Mode >= GetAdapter().modes.size()) return D3DERR_INVALIDCALL;
    *pMode = GetAdapter().modes[Mode];
    return D3D_OK;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
    if (Adapter != 0 || !pMode) return D3DERR_INVALIDCALL;
    *pMode = GetAdapter().desktop;
    return D3D_OK;
}

HRESULT GlDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                    D3DFORMAT BackBufferFormat, BOOL) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (CheckType != D3DDEVTYPE_HAL || !IsDisplayFormat(DisplayFormat)) return D3DERR_NOTAVAILABLE;
    const bool backOk = BackBufferFormat == DisplayFormat ||
                        (DisplayFormat == D3DFMT_X8R8G8B8 && BackBufferFormat == D3DFMT_A8R8G8B8);
    return backOk ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                      D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL || !IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
    const AdapterInfo& a = GetAdapter();
    if (Usage & D3DUSAGE_DEPTHSTENCIL) {
        return RType == D3DRTYPE_SURFACE && Contains(a.depthFormats, CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (RType == D3DRTYPE_TEXTURE || RType == D3DRTYPE_SURFACE) {
        return Contains(a.textureFormats, CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (RType == D3DRTYPE_VERTEXBUFFER || RType == D3DRTYPE_INDEXBUFFER) return D3D_OK;
    return D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE MultiSampleType) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (MultiSampleType == D3DMULTISAMPLE_NONE) return D3D_OK;
    const AdapterInfo& a = GetAdapter();
    const bool ok = MultiSampleType == D3DMULTISAMPLE_4_SAMPLES &&
                    (Contains(a.multiSampleFormats, SurfaceFormat) || Contains(a.depthFormats, SurfaceFormat));
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, D3DFORMAT,
                                           D3DFORMAT DepthStencilFormat) {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL || !IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
    return Contains(GetAdapter().depthFormats, DepthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
    if (Adapter != 0 || !pCaps) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *pCaps = GetAdapter().caps;
    return D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice8** ppReturnedDeviceInterface) {
    if (!ppReturnedDeviceInterface) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (Adapter != 0 || !pPresentationParameters) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // Without a context handed over, the device draws headless.
    std::string error;
    if (!HasContext() && !OpenHeadlessContext(&error)) return D3DERR_NOTAVAILABLE;
    GlDevice* device = new GlDevice(this, hFocusWindow);
    const HRESULT hr = device->Initialize(*pPresentationParameters);
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}

void RegisterDevice() {
    RegisterDirect3DFactory(DeviceKind::Gl, CreateGlDirect3D);
    RegisterDeviceFinisher(DeviceKind::Gl, [] {
        if (HasContext() && !ContextLost()) Gl().Finish();
    });
}

int ProgramsCompiled() { return ProgramsCompiledCount(); }

void LoseContext(IDirect3DDevice8* device, int lostFrames) {
    if (device) static_cast<GlDevice*>(device)->Lose(lostFrames);
}

void DestroyContextForTest(IDirect3DDevice8* device) {
    if (!device) return;
    static_cast<GlDevice*>(device)->DestroyContextObjectsForTest();
    SetContextLostForTest(true);
}

void RestoreContextForTest() { SetContextLostForTest(false); }

}  // namespace D3DGl
