#pragma once
// A small fixed-size window that shows a picture drawn by its owner and reports the mouse and
// keyboard: the stand-in for a dialog box. One at a time.

#include <cstdint>

struct CanvasEvent {
    enum class Kind : uint8_t { None, Close, MouseDown, MouseUp, KeyDown };
    Kind kind = Kind::None;
    int x = 0;             // mouse position in canvas pixels
    int y = 0;
    uint32_t key = 0;      // virtual-key code of KeyDown
    bool shift = false;    // Shift held with the key
};

namespace CanvasWindow {

// Opens the window centred on the screen and raised above the others. Needs Display::Available().
// 0, or -1 when it could not be made.
int Open(const char* caption, int width, int height);
// Shows ARGB pixels, width * height of them, rows top to bottom.
void Present(const uint32_t* pixels);
// Waits up to timeoutMs for the next event; Kind::None when none came.
CanvasEvent WaitEvent(int timeoutMs);
void Close();

}  // namespace CanvasWindow
