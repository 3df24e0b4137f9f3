#pragma once
// Whether this process can open windows at all (an X or Wayland display that SDL reaches).

namespace Display {

// Starts the video system once; true when windows can be shown.
bool Available();
// Stops the video system again when nothing uses it (before the process ends).
void Release();

}  // namespace Display
