#pragma once
// What the display device needs from the main window when it fits the window to the chosen
// mode: its style, its outer and client rectangles, the screen size, a move and a redraw. The
// application implements it over its own window; tests over a fake.

#include <cstdint>

#include "platform/d3d/win_types.h"

// Style bits the display adds or removes.
constexpr uint32_t kWindowStyleCaption = 0x00C00000;
constexpr uint32_t kWindowStyleSysMenu = 0x00080000;

// Where the window goes in the stacking order when it is moved.
enum class WindowOrder : uint8_t { Topmost, NotTopmost };

// How a move is made.
constexpr uint32_t kWindowMoveNoZOrder = 0x0004;
constexpr uint32_t kWindowMoveNoActivate = 0x0010;
constexpr uint32_t kWindowMoveFrameChanged = 0x0020;
constexpr uint32_t kWindowMoveShowWindow = 0x0040;

class DisplayWindow {
public:
    virtual uint32_t GetStyle() = 0;
    virtual void SetStyle(uint32_t style) = 0;
    // Outer rectangle in screen coordinates; client rectangle from (0, 0).
    virtual void GetWindowRect(RECT* rect) = 0;
    virtual void GetClientRect(RECT* rect) = 0;
    virtual void GetScreenSize(int32_t* width, int32_t* height) = 0;
    // Outer position and size.
    virtual void SetPosition(WindowOrder order, int32_t x, int32_t y, int32_t width, int32_t height,
                             uint32_t flags) = 0;
    // Invalidates the whole window with its frame.
    virtual void Redraw() = 0;

protected:
    ~DisplayWindow() = default;
};
