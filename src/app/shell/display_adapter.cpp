#include "app/shell/display_adapter.h"

#include "app/shell/setup_choice.h"
#include "platform/gl/gl_device.h"
#include "platform/reference/reference.h"
#include "platform/window/display.h"

namespace {

// A size the display does not list (the four originals may be missing) gets no rate: one the
// display lists of the same size wins over it.
constexpr UINT kUnlistedRate = 0;

void AddMode(D3DReference::AdapterDescription* a, UINT width, UINT height, UINT rate) {
    for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
        a->modes.push_back(D3DDISPLAYMODE{width, height, rate, format});
    }
}

}  // namespace

void DescribeDisplayAdapter() {
    D3DReference::AdapterDescription a = D3DReference::DefaultAdapter();
    const std::vector<Display::ScreenMode> modes = Display::Modes();
    Display::ScreenMode desktop;
    if (modes.empty() || !Display::DesktopMode(&desktop)) return;  // the built-in description serves
    a.modes.clear();
    // The full screen of any size is drawn by scaling, so the four originals are always offered.
    for (const Resolution& r : kOriginalResolutions) {
        AddMode(&a, static_cast<UINT>(r.width), static_cast<UINT>(r.height), kUnlistedRate);
    }
    for (const Display::ScreenMode& m : modes) {
        AddMode(&a, static_cast<UINT>(m.width), static_cast<UINT>(m.height), static_cast<UINT>(m.refreshRate));
    }
    a.desktop = D3DDISPLAYMODE{static_cast<UINT>(desktop.width), static_cast<UINT>(desktop.height),
                               static_cast<UINT>(desktop.refreshRate), D3DFMT_X8R8G8B8};
    D3DReference::SetAdapter(a);
    D3DGl::SetDisplayModes(a.modes, a.desktop);
}

void ForgetDisplayAdapter() {
    D3DReference::SetAdapter(D3DReference::DefaultAdapter());
    D3DGl::SetDisplayModes({}, D3DDISPLAYMODE{});
}
