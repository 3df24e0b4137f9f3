/*
 * Creates, resets and releases the graphics device, and keeps everything it needs for that in the
 * single State object. Startup makes the Direct3D object and the mode table, Open picks a mode
 * from the table and builds a device from it, and CheckDevice is then called each frame to recover
 * a lost device or carry out a requested reset. Registered resources are invalidated before a
 * reset and restored after it. Releases run in the opposite order to creation: screen surface,
 * device, mode table, Direct3D object.
 */
#include "render/display_device.h"

#include <algorithm>

#include "platform/base/error_box.h"
#include "render/display_device_state.h"

namespace DisplayDevice {
namespace {

// Tried in this order when no stencil is needed.
constexpr D3DFORMAT kDepthPreference[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};

// Two questions must both be answered yes: whether the adapter can make such a depth surface at
// all, and whether it works together with a render target of the back buffer's format.
bool DepthUsable(IDirect3D8* d3d, UINT adapter, D3DFORMAT backBuffer, D3DFORMAT depth) {
    return d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, backBuffer, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                  depth) == D3D_OK &&
           d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, backBuffer, backBuffer, depth) == D3D_OK;
}

// Works without a device too. The screen surface goes before the device that made it, and the
// pending flags are cleared so that the next device does not inherit a reset or restore meant for
// this one.
void ReleaseDevice(State& state) {
    ReleaseScreen(state);
    if (state.device) {
        state.device->Release();
        state.device = nullptr;
    }
    state.currentMode = -1;
    state.restorePending = false;
    state.resetPending = false;
}

// The device keeps references to what is bound to it; a reset needs every default-pool object gone.
void UnbindResources(IDirect3DDevice8* device) {
    for (DWORD stage = 0; stage < kStageCount; ++stage) device->SetTexture(stage, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
}

// After a reset the device answers OK even when a resource could not be made again, so a
// failed restore is remembered and tried again on the following frames.
int RestoreResources(State& state) {
    // Set before the loop, so that an early return leaves it set. The next attempt starts again at
    // the first resource, so Restore is called again on those that already succeeded.
    state.restorePending = true;
    for (DeviceResource* resource : state.resources) {
        if (resource->Restore() != 0) return -1;
    }
    state.restorePending = false;
    // A reset puts the device's states back to Direct3D's own defaults, so the cache no longer
    // matches until everything is rewritten.
    ApplyDefaultStates();
    return 0;
}

// The whole screen without a size asked for: the fixed drawing size, else the desktop's own.
void FullScreenSize(const State& state, uint32_t* width, uint32_t* height) {
    // Both sides must be set for the fixed size to count. If the desktop's mode cannot be read
    // either, width and height keep the values they came with.
    if (state.drawingWidth != 0 && state.drawingHeight != 0) {
        *width = state.drawingWidth;
        *height = state.drawingHeight;
        return;
    }
    D3DDISPLAYMODE desktop{};
    if (state.d3d && SUCCEEDED(state.d3d->GetAdapterDisplayMode(0, &desktop))) {
        *width = desktop.Width;
        *height = desktop.Height;
    }
}

}  // namespace

// With stencil there is a single candidate, D24S8. Otherwise the first usable entry wins: an
// adapter that offers just D24X8 and D16 gets D24X8. D3DFMT_UNKNOWN means nothing fits.
D3DFORMAT ChooseDepthFormat(IDirect3D8* d3d, UINT adapter, D3DFORMAT backBuffer, bool needStencil) {
    if (needStencil) return DepthUsable(d3d, adapter, backBuffer, D3DFMT_D24S8) ? D3DFMT_D24S8 : D3DFMT_UNKNOWN;
    for (const D3DFORMAT depth : kDepthPreference) {
        if (DepthUsable(d3d, adapter, backBuffer, depth)) return depth;
    }
    return D3DFMT_UNKNOWN;
}

State& GetState() {
    // Constructed on the first call, so the state exists whichever function here is used first.
    static State state;
    return state;
}

int Startup() {
    State& state = GetState();
    state.d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!state.d3d) return -1;
    BuildModeTable(state);  // a partial table only leaves fewer modes to choose from
    return 0;
}

int Shutdown() {
    State& state = GetState();
    // The device has to go first; this also resets currentMode, which indexes the table cleared
    // next.
    ReleaseDevice(state);
    state.modes.clear();
    state.modes.shrink_to_fit();
    if (state.d3d) {
        state.d3d->Release();
        state.d3d = nullptr;
    }
    return 0;
}

int Open(HWND window, uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool needStencil, bool fullScreen,
         ModeFilter modeFilter, const char* filterName, bool antialias, bool vsync, bool adjustWindow) {
    State& state = GetState();
    state.window = window;
    if (fullScreen && (width == 0 || height == 0)) FullScreenSize(state, &width, &height);
    // The mode is chosen while the previous device is still open, so a request that no mode meets
    // leaves that device running. A failure further down returns with no device.
    const int modeIndex = state.d3d ? ChooseMode(state, width, height, bitsPerPixel, needStencil, fullScreen,
                                                 modeFilter)
                                    : -1;
    if (modeIndex < 0) {
        ErrorBox("Requested mode %ix%ix%i (Fullscreen=%s) (%s) not available", static_cast<int>(width),
                 static_cast<int>(height), static_cast<int>(bitsPerPixel), fullScreen ? "TRUE" : "FALSE",
                 filterName ? filterName : "");
        return -1;
    }
    // A second Open replaces the device rather than leaking it.
    ReleaseDevice(state);
    const DisplayMode& mode = state.modes[static_cast<size_t>(modeIndex)];

    state.windowStyle = state.windowHooks ? state.windowHooks->GetStyle() : 0;
    // Full screen takes the mode's size; a window keeps the size asked for (0: its own).
    state.requestedWidth = fullScreen ? mode.width : width;
    state.requestedHeight = fullScreen ? mode.height : height;
    state.bitsPerPixel = bitsPerPixel;
    state.needStencil = needStencil;
    state.fullScreen = fullScreen;
    state.vsync = vsync;
    state.modeFilter = modeFilter;
    state.presentParameters = D3DPRESENT_PARAMETERS{};

    D3DFORMAT backBuffer = static_cast<D3DFORMAT>(mode.format);
    // Direct3D 8 wants a windowed back buffer in the desktop's current format, so the chosen
    // mode's format counts for full screen only.
    if (!fullScreen) {
        D3DDISPLAYMODE desktop{};
        if (FAILED(state.d3d->GetAdapterDisplayMode(0, &desktop))) {
            ErrorBox("Failed to get adapter display/mode");
            return -1;
        }
        backBuffer = desktop.Format;
    }
    state.backBufferFormat = backBuffer;

    const UINT depthAdapter = fullScreen ? mode.adapter : 0;
    const D3DFORMAT depth = ChooseDepthFormat(state.d3d, depthAdapter, backBuffer, needStencil);
    if (depth == D3DFMT_UNKNOWN) {
        ErrorBox(fullScreen ? "Failed to to find adequate depth/stencil" : "Failed to to find adequate depth stencil");
        return -1;
    }

    D3DPRESENT_PARAMETERS& pp = state.presentParameters;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    if (antialias && SUCCEEDED(state.d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, backBuffer, FALSE,
                                                                     D3DMULTISAMPLE_4_SAMPLES))) {
        pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    }
    // Windowed, 0 takes the window's drawable size; a fixed drawing size is scaled to the window.
    pp.BackBufferWidth = fullScreen ? mode.width : state.drawingWidth;
    pp.BackBufferHeight = fullScreen ? mode.height : state.drawingHeight;
    pp.BackBufferFormat = backBuffer;
    pp.BackBufferCount = 1;
    // Direct3D 8 accepts multisampling only together with the discard swap effect.
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = fullScreen ? FALSE : TRUE;
    // The depth buffer belongs to the device, which makes it again on a reset, so it needs no
    // entry in the resource registry.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = depth;
    pp.Flags = 0;
    pp.FullScreen_RefreshRateInHz = 0;  // the mode's rate only decided which table entry won
    if (!fullScreen) {
        // The default interval is the only one Direct3D 8 allows for a window, so vsync changes
        // these parameters in full screen only.
        pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    } else {
        pp.FullScreen_PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    }

    // Must come before CreateDevice: a windowed back buffer of size 0 takes its size from the
    // window as it is at that moment.
    if (adjustWindow) AdjustWindow(state, fullScreen);

    if (FAILED(state.d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &state.caps))) {
        ErrorBox("Failed to to get device caps");
        return -1;
    }
    // Mixed processing lets software and hardware vertex processing be switched on the same
    // device; without hardware transform and lighting only software is possible.
    const DWORD behaviour = (state.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                ? D3DCREATE_MIXED_VERTEXPROCESSING
                                : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // CreateDevice may write the actual back buffer size into the structure it gets. Passing a
    // copy keeps a stored size of 0, so later resets still follow the window.
    D3DPRESENT_PARAMETERS created = pp;
    HRESULT made = state.d3d->CreateDevice(mode.adapter, D3DDEVTYPE_HAL, window, behaviour, &created, &state.device);
    if (FAILED(made) && pp.MultiSampleType != D3DMULTISAMPLE_NONE) {
        // Samples for a back buffer this large may not fit: the picture is then drawn without.
        state.device = nullptr;
        // This changes the stored parameters through the reference, so later resets do without
        // samples as well.
        pp.MultiSampleType = D3DMULTISAMPLE_NONE;
        created = pp;
        made = state.d3d->CreateDevice(mode.adapter, D3DDEVTYPE_HAL, window, behaviour, &created, &state.device);
    }
    if (FAILED(made)) {
        state.device = nullptr;
        return -1;
    }
    ApplyDefaultStates();
    // Set last: until the device exists, GetCurrentMode returns null.
    state.currentMode = modeIndex;
    return 0;
}

int Close() {
    ReleaseDevice(GetState());
    return 0;
}

// A lost device cannot be reset yet, so the frame is skipped. One that is ready for a reset, or
// for which a reset was requested, goes through unbinding, invalidating, Reset and restoring in
// that order. Otherwise the only work is an unfinished restore.
int CheckDevice() {
    State& state = GetState();
    if (!state.device) return -1;
    const HRESULT level = state.device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST) return -1;
    if (level != D3DERR_DEVICENOTRESET && !state.resetPending) {
        return state.restorePending ? RestoreResources(state) : 0;
    }

    UnbindResources(state.device);
    ReleaseScreen(state);
    for (DeviceResource* resource : state.resources) {
        // If this or the Reset below fails, the whole sequence runs again on a later frame, so
        // Invalidate must cope with a resource that is already released.
        if (resource->Invalidate() != 0) return -1;
    }
    // A copy again, since Reset can fill in sizes just as CreateDevice does.
    D3DPRESENT_PARAMETERS pp = state.presentParameters;
    if (FAILED(state.device->Reset(&pp))) return -1;
    state.resetPending = false;
    return RestoreResources(state);
}

IDirect3D8* GetD3D() { return GetState().d3d; }
IDirect3DDevice8* GetDevice() { return GetState().device; }

// The pointer leads into the mode table and is good only until that table is cleared or rebuilt.
const DisplayMode* GetCurrentMode() {
    const State& state = GetState();
    if (state.currentMode < 0 || static_cast<size_t>(state.currentMode) >= state.modes.size()) return nullptr;
    return &state.modes[static_cast<size_t>(state.currentMode)];
}

const DisplayMode* GetModes() {
    const State& state = GetState();
    // An empty vector's data() need not be null, so the empty case is answered explicitly.
    return state.modes.empty() ? nullptr : state.modes.data();
}

uint32_t GetModeCount() { return static_cast<uint32_t>(GetState().modes.size()); }
const D3DPRESENT_PARAMETERS& GetPresentParameters() { return GetState().presentParameters; }
const D3DCAPS8& GetCaps() { return GetState().caps; }

// Null and repeated registrations are ignored, so a reset visits each resource once. The registry
// holds plain pointers, so an object must unregister before it is destroyed. Neither call belongs
// inside Restore or Invalidate, because the list is being walked then.
void RegisterResource(DeviceResource* resource) {
    State& state = GetState();
    if (!resource) return;
    if (std::find(state.resources.begin(), state.resources.end(), resource) != state.resources.end()) return;
    state.resources.push_back(resource);
}

void UnregisterResource(DeviceResource* resource) {
    State& state = GetState();
    // Keeps the order of the remaining entries; a pointer that was never registered changes
    // nothing.
    state.resources.erase(std::remove(state.resources.begin(), state.resources.end(), resource),
                          state.resources.end());
}

void SetWindow(DisplayWindow* window) { GetState().windowHooks = window; }

// Fits the window through the installed hooks. Full screen, it loses its caption and covers the
// screen; windowed, it gets a frame again and its outer size is derived from the requested client
// size.
void AdjustWindow(State& state, bool fullScreen) {
    DisplayWindow* w = state.windowHooks;
    if (!w) return;
    if (fullScreen) {
        // Where the window was, to go back there when it leaves the screen again.
        if (w->GetStyle() & kWindowStyleCaption) {
            w->GetWindowRect(&state.windowedFrame);
            state.hasWindowedFrame = true;
        }
        w->SetStyle(w->GetStyle() & ~kWindowStyleCaption);
        int32_t screenWidth = 0;
        int32_t screenHeight = 0;
        w->GetScreenSize(&screenWidth, &screenHeight);
        w->SetPosition(WindowOrder::Topmost, 0, 0, screenWidth, screenHeight,
                       kWindowMoveNoZOrder | kWindowMoveNoActivate);
    } else {
        RECT outer{};
        RECT client{};
        w->GetWindowRect(&outer);
        w->GetClientRect(&client);
        if (state.requestedWidth != 0 && state.requestedHeight != 0) {
            // The outer frame grows by the difference between the requested and the present client
            // size. With an outer width of 656, a client width of 640 and 800 requested, 160 is
            // added: 816 outside, 800 inside.
            outer.right += static_cast<LONG>(state.requestedWidth) - (client.right - client.left);
            outer.bottom += static_cast<LONG>(state.requestedHeight) - (client.bottom - client.top);
        }
        w->SetStyle(w->GetStyle() | kWindowStyleCaption | kWindowStyleSysMenu);
        // The rectangle holds edges while SetPosition takes a width and height, hence the
        // subtractions.
        w->SetPosition(WindowOrder::NotTopmost, outer.left, outer.top, outer.right - outer.left,
                       outer.bottom - outer.top, kWindowMoveShowWindow | kWindowMoveFrameChanged);
    }
    w->Redraw();
}

// Asks the surface itself, since the stored parameters can hold 0 for a back buffer that follows
// the window. When it returns false, width and height are left untouched.
bool BackBufferSize(const State& state, uint32_t* width, uint32_t* height) {
    IDirect3DSurface8* back = nullptr;
    if (!state.device || FAILED(state.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) {
        return false;
    }
    D3DSURFACE_DESC desc{};
    const HRESULT hr = back->GetDesc(&desc);
    // GetBackBuffer added a reference. It is given back before the result is tested, so that both
    // paths release it; one left over would make the next Reset fail.
    back->Release();
    if (FAILED(hr)) return false;
    *width = desc.Width;
    *height = desc.Height;
    return true;
}

}  // namespace DisplayDevice
