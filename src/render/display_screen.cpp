// The screen surface: when the back buffer has bars beside or above the 4:3 box, the frame is
// drawn into a surface of the box's own size and copied into the box before Present, so that
// it is, to the byte, the frame a back buffer of the box's size gets (no offset enters the
// device's set-up). A back buffer that is already the box, or a stretched one, is drawn into
// directly.

#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/base/trace.h"
#include "render/display_device.h"
#include "render/display_device_state.h"

namespace DisplayDevice {
namespace {

// Outside the virtual screen's box the back buffer stays black.
constexpr D3DCOLOR kBarColour = 0xFF000000;

void ReleaseSurface(IDirect3DSurface8*& surface) {
    if (surface) surface->Release();
    surface = nullptr;
}

// The back buffer's box; false without a back buffer.
bool BackBufferBox(const State& s, uint32_t* width, uint32_t* height, ScreenBox* box) {
    if (!BackBufferSize(s, width, height)) return false;
    const int w = static_cast<int>(std::min<uint32_t>(*width, INT32_MAX));
    const int h = static_cast<int>(std::min<uint32_t>(*height, INT32_MAX));
    *box = FitVirtualScreen(w, h, s.stretch);
    return true;
}

bool HasScreenOfSize(const State& s, const ScreenBox& box) {
    if (!s.screen || !s.screenDepth) return false;
    D3DSURFACE_DESC desc{};
    if (FAILED(s.screen->GetDesc(&desc))) return false;
    return desc.Width == static_cast<uint32_t>(box.width) && desc.Height == static_cast<uint32_t>(box.height);
}

// Samples and depth format as the back buffer's, so that drawing into it is drawing into a
// back buffer of the box's size.
int MakeScreen(State& s, const ScreenBox& box) {
    ReleaseScreen(s);
    const D3DPRESENT_PARAMETERS& pp = s.presentParameters;
    const auto w = static_cast<UINT>(box.width);
    const auto h = static_cast<UINT>(box.height);
    if (FAILED(s.device->CreateRenderTarget(w, h, pp.BackBufferFormat, pp.MultiSampleType, FALSE, &s.screen)) ||
        FAILED(s.device->CreateDepthStencilSurface(w, h, pp.AutoDepthStencilFormat, pp.MultiSampleType,
                                                   &s.screenDepth))) {
        if (s.screen) s.screen->Release();
        s.screen = nullptr;
        s.screenDepth = nullptr;
        return -1;
    }
    return 0;
}

// Paints the back buffer black outside the box.
void ClearBars(const State& s, uint32_t width, uint32_t height, const ScreenBox& b) {
    const auto right = static_cast<LONG>(std::min<uint32_t>(width, INT32_MAX));
    const auto bottom = static_cast<LONG>(std::min<uint32_t>(height, INT32_MAX));
    // Left and right bars, or top and bottom ones; only those that are there are cleared.
    const D3DRECT candidates[] = {
        {0, 0, b.x, bottom},
        {b.x + b.width, 0, right, bottom},
        {b.x, 0, b.x + b.width, b.y},
        {b.x, b.y + b.height, b.x + b.width, bottom},
    };
    D3DRECT bars[std::size(candidates)];
    DWORD count = 0;
    for (const D3DRECT& r : candidates) {
        if (r.x1 < r.x2 && r.y1 < r.y2) bars[count++] = r;
    }
    if (count == 0) return;
    // Setting the back buffer as the target left the viewport on all of it, which a clear needs.
    s.device->Clear(count, bars, D3DCLEAR_TARGET, kBarColour, 1.0f, 0);
}

}  // namespace

void ReleaseScreen(State& s) {
    // The back buffer goes back as the target first: the device holds what is bound to it.
    if (s.device && s.savedBack) s.device->SetRenderTarget(s.savedBack, s.savedBackDepth);
    ReleaseSurface(s.savedBack);
    ReleaseSurface(s.savedBackDepth);
    ReleaseSurface(s.screen);
    ReleaseSurface(s.screenDepth);
}

int BeginScreen() {
    State& s = GetState();
    if (!s.device) return -1;
    uint32_t width = 0;
    uint32_t height = 0;
    ScreenBox box;
    if (!BackBufferBox(s, &width, &height, &box)) return -1;
    if (box.width == static_cast<int>(width) && box.height == static_cast<int>(height)) {
        ReleaseScreen(s);
        return 0;
    }
    if (!HasScreenOfSize(s, box) && MakeScreen(s, box) != 0) {
        // Without memory for the box the frame goes to the whole back buffer, stretched.
        Trace("No screen surface of %ix%i: the frame fills the back buffer\n", box.width, box.height);
        return -1;
    }
    ReleaseSurface(s.savedBack);
    ReleaseSurface(s.savedBackDepth);
    if (FAILED(s.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s.savedBack))) s.savedBack = nullptr;
    s.device->GetDepthStencilSurface(&s.savedBackDepth);
    if (!s.savedBack || FAILED(s.device->SetRenderTarget(s.screen, s.screenDepth))) {
        ReleaseSurface(s.savedBack);
        ReleaseSurface(s.savedBackDepth);
        return -1;
    }
    return 0;
}

int FinishScreen() {
    State& s = GetState();
    if (!s.device) return -1;
    if (!s.savedBack) return 0;
    uint32_t width = 0;
    uint32_t height = 0;
    ScreenBox box;
    if (!BackBufferBox(s, &width, &height, &box)) return -1;
    IDirect3DSurface8* back = s.savedBack;
    back->AddRef();
    s.device->SetRenderTarget(s.savedBack, s.savedBackDepth);
    ReleaseSurface(s.savedBack);
    ReleaseSurface(s.savedBackDepth);
    // A multisampled screen goes sample for sample into the multisampled back buffer.
    const POINT corner{box.x, box.y};
    const HRESULT copied = s.device->CopyRects(s.screen, nullptr, 0, back, &corner);
    back->Release();
    ClearBars(s, width, height, box);
    return FAILED(copied) ? -1 : 0;
}

}  // namespace DisplayDevice
