#pragma once
// Whether this process can open windows at all (an X or Wayland display that SDL reaches).

#include <vector>

namespace Display {

// One mode of the display: its size in pixels and refresh rate in Hz (0 when unknown).
struct ScreenMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// Starts the video system once; true when windows can be shown.
bool Available();
// The modes of the first display as the system lists them, largest first; empty when unknown.
// Needs Available().
std::vector<ScreenMode> Modes();
// The mode the desktop runs in; false when unknown.
bool DesktopMode(ScreenMode* mode);
// Stops the video system again when nothing uses it (before the process ends).
void Release();

}  // namespace Display
