/*
 * Answers the Direct3D 8 object's queries and creates GL devices from it. Adapter questions
 * (modes, formats, capabilities) go to the D3DAdapter helpers along with one adapter description
 * shared by the whole process, which SetDisplayModes can change. RegisterDevice has to run before
 * the device choice can reach the factory here; from then on the path is factory, GlDirect3D,
 * CreateDevice, GlDevice. The remaining functions pass loss simulation and the program count on to
 * the device and the context code.
 */
#include "platform/gl/gl_direct3d.h"

#include <algorithm>
#include <string>

#include "platform/d3d/device_choice.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_device_impl.h"

namespace D3DGl {
namespace {

IDirect3D8* CreateGlDirect3D(UINT sdkVersion) {
    // Like Direct3DCreate8 itself, a version mismatch gives a null pointer rather than an error
    // code.
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new GlDirect3D();
}

}  // namespace

// Built on first use, so it does not depend on the initialization order of other files' statics.
// Callers get a reference to the one instance.
AdapterDescription& MutableAdapter() {
    static AdapterDescription adapter = D3DAdapter::BuiltInDescription();
    return adapter;
}

const AdapterDescription& GetAdapter() { return MutableAdapter(); }

// The methods below read the description on each call, so a change also shows in Direct3D objects
// that already exist. With an empty list, desktop is ignored and the whole description is reset;
// otherwise only the modes and the desktop mode are replaced, in the order given and without
// checking that desktop is among them.
void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes, const D3DDISPLAYMODE& desktop) {
    AdapterDescription& adapter = MutableAdapter();
    if (modes.empty()) {
        adapter = D3DAdapter::BuiltInDescription();
        return;
    }
    adapter.modes = modes;
    adapter.desktop = desktop;
}

bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT format) {
    return std::find(list.begin(), list.end(), format) != list.end();
}

HRESULT GlDirect3D::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER8* pIdentifier) {
    const char* renderer = nullptr;
    // glGetString needs a current context, so without one the description simply leaves out the
    // renderer in parentheses.
    if (HasContext()) renderer = reinterpret_cast<const char*>(Gl().GetString(GL_RENDERER));
    const std::string description = std::string("Tessaly OpenGL device") + (renderer ? std::string(" (") + renderer + ")" : "");
    return D3DAdapter::IdentifyAdapter(Adapter, "tessaly_gl", description, pIdentifier);
}

UINT GlDirect3D::GetAdapterModeCount(UINT Adapter) { return D3DAdapter::ModeCount(GetAdapter(), Adapter); }

HRESULT GlDirect3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
    return D3DAdapter::EnumMode(GetAdapter(), Adapter, Mode, pMode);
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
    return D3DAdapter::DesktopMode(GetAdapter(), Adapter, pMode);
}

HRESULT GlDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                    D3DFORMAT BackBufferFormat, BOOL Windowed) {
    return D3DAdapter::CheckDeviceType(GetAdapter(), Adapter, CheckType, DisplayFormat, BackBufferFormat, Windowed);
}

HRESULT GlDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                      D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
    return D3DAdapter::CheckDeviceFormat(GetAdapter(), Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
}

HRESULT GlDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                               BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) {
    return D3DAdapter::CheckDeviceMultiSampleType(GetAdapter(), Adapter, DeviceType, SurfaceFormat, Windowed,
                                                  MultiSampleType);
}

HRESULT GlDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) {
    return D3DAdapter::CheckDepthStencilMatch(GetAdapter(), Adapter, DeviceType, AdapterFormat, RenderTargetFormat,
                                              DepthStencilFormat);
}

HRESULT GlDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
    return D3DAdapter::DeviceCaps(GetAdapter(), Adapter, DeviceType, pCaps);
}

HRESULT GlDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice8** ppReturnedDeviceInterface) {
    const HRESULT checked = D3DAdapter::CheckCreateDevice(GetAdapter(), Adapter, DeviceType, pPresentationParameters,
                                                          ppReturnedDeviceInterface);
    // Refused requests end here, before a context is opened or a device allocated.
    if (FAILED(checked)) return checked;
    // Without a context handed over, the device draws headless.
    std::string error;
    // The context must exist before the device is built and initialized. The message in error is
    // dropped; the caller sees only D3DERR_NOTAVAILABLE.
    if (!HasContext() && !OpenHeadlessContext(&error)) return D3DERR_NOTAVAILABLE;
    GlDevice* device = new GlDevice(this, hFocusWindow);
    const HRESULT hr = device->Initialize(*pPresentationParameters);
    if (FAILED(hr)) {
        // The device is reference counted, so it is given up through Release, not delete. The
        // caller's pointer is written only on success.
        device->Release();
        return hr;
    }
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}

void RegisterDevice() {
    RegisterDirect3DFactory(DeviceKind::Gl, CreateGlDirect3D);
    // The finisher blocks until GL has completed all commands issued so far, and does nothing
    // without a live context.
    RegisterDeviceFinisher(DeviceKind::Gl, [] {
        if (HasContext() && !ContextLost()) Gl().Finish();
    });
}

int ProgramsCompiled() { return ProgramsCompiledCount(); }

// The cast is unchecked: device must be null, which is ignored, or a GlDevice. The same holds for
// DestroyContextForTest.
void LoseContext(IDirect3DDevice8* device, int lostFrames) {
    if (device) static_cast<GlDevice*>(device)->Lose(lostFrames);
}

void DestroyContextForTest(IDirect3DDevice8* device) {
    if (!device) return;
    static_cast<GlDevice*>(device)->DestroyContextObjectsForTest();
    SetContextLostForTest(true);
}

// Clears only the lost flag; the deleted GL objects do not come back with it.
void RestoreContextForTest() { SetContextLostForTest(false); }

}  // namespace D3DGl
