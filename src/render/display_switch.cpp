// Changing the display of an open device: a window that was resized, or Alt+Enter between a
// window and the whole screen. New presentation parameters are made at once and the device is
// reset with them before the next frame is drawn (CheckDevice), as after a lost device, so the
// demo goes on where it was.

#include "render/display_device.h"
#include "render/display_device_state.h"

namespace DisplayDevice {
namespace {

// The presentation parameters of the display asked for; false when no mode or depth format
// fits (nothing is changed then).
bool FillParameters(State& state, bool fullScreen, D3DPRESENT_PARAMETERS* pp, int* modeIndex) {
    D3DDISPLAYMODE desktop{};
    if (FAILED(state.d3d->GetAdapterDisplayMode(0, &desktop))) return false;
    // The whole screen is drawn at the fixed drawing size when there is one, else at its own.
    const bool fixed = state.drawingWidth != 0 && state.drawingHeight != 0;
    const uint32_t width = fullScreen && fixed ? state.drawingWidth : desktop.Width;
    const uint32_t height = fullScreen && fixed ? state.drawingHeight : desktop.Height;
    const int index = ChooseMode(state, width, height, state.bitsPerPixel, state.needStencil, fullScreen,
                                 state.modeFilter);
    if (index < 0) return false;
    const DisplayMode& mode = state.modes[static_cast<size_t>(index)];
    const D3DFORMAT backBuffer = fullScreen ? static_cast<D3DFORMAT>(mode.format) : desktop.Format;
    const D3DFORMAT depth = ChooseDepthFormat(state.d3d, fullScreen ? mode.adapter : 0, backBuffer, state.needStencil);
    if (depth == D3DFMT_UNKNOWN) return false;
    *pp = state.presentParameters;
    pp->BackBufferWidth = fullScreen ? mode.width : state.drawingWidth;
    pp->BackBufferHeight = fullScreen ? mode.height : state.drawingHeight;
    pp->BackBufferFormat = backBuffer;
    pp->Windowed = fullScreen ? FALSE : TRUE;
    pp->AutoDepthStencilFormat = depth;
    if (pp->MultiSampleType != D3DMULTISAMPLE_NONE &&
        FAILED(state.d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, backBuffer, FALSE, pp->MultiSampleType))) {
        pp->MultiSampleType = D3DMULTISAMPLE_NONE;
    }
    if (!fullScreen) {
        pp->FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    } else {
        pp->FullScreen_PresentationInterval = state.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    *modeIndex = index;
    return true;
}

// Puts the window back where it was before it covered the screen, with its frame.
void RestoreWindowedFrame(State& state) {
    DisplayWindow* w = state.windowHooks;
    if (!w) return;
    w->SetStyle(w->GetStyle() | kWindowStyleCaption | kWindowStyleSysMenu);
    if (state.hasWindowedFrame) {
        const RECT& r = state.windowedFrame;
        w->SetPosition(WindowOrder::NotTopmost, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       kWindowMoveShowWindow | kWindowMoveFrameChanged);
    }
    w->Redraw();
}

}  // namespace

int SwitchFullScreen(bool fullScreen) {
    State& state = GetState();
    if (!state.device || !state.d3d) return -1;
    if (fullScreen == state.fullScreen) return 0;
    D3DPRESENT_PARAMETERS pp{};
    int modeIndex = -1;
    if (!FillParameters(state, fullScreen, &pp, &modeIndex)) return -1;
    state.presentParameters = pp;
    state.backBufferFormat = pp.BackBufferFormat;
    state.currentMode = modeIndex;
    state.fullScreen = fullScreen;
    if (fullScreen) {
        const DisplayMode& mode = state.modes[static_cast<size_t>(modeIndex)];
        state.requestedWidth = mode.width;
        state.requestedHeight = mode.height;
        AdjustWindow(state, true);
    } else {
        state.requestedWidth = state.requestedHeight = 0;
        RestoreWindowedFrame(state);
    }
    state.resetPending = true;
    return 0;
}

bool IsFullScreen() { return GetState().fullScreen; }

void ResizeBackBuffer(uint32_t width, uint32_t height) {
    State& state = GetState();
    // A full-screen or fixed-size back buffer does not follow the window.
    if (!state.device || state.fullScreen || state.drawingWidth != 0 || width == 0 || height == 0) return;
    uint32_t currentWidth = 0;
    uint32_t currentHeight = 0;
    if (BackBufferSize(state, &currentWidth, &currentHeight) && currentWidth == width && currentHeight == height) {
        return;
    }
    state.resetPending = true;
}

void SetDrawingSize(uint32_t width, uint32_t height) {
    State& state = GetState();
    const bool both = width != 0 && height != 0;
    state.drawingWidth = both ? width : 0;
    state.drawingHeight = both ? height : 0;
}

}  // namespace DisplayDevice
