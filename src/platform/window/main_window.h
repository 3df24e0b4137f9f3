#pragma once
// The demo's one main window and its message loop. Window-system events reach the window
// procedure as the messages below, in the order they happened, between frames.

#include <cstdint>

enum class WindowMessage : uint8_t {
    Create,          // the window exists (first message)
    Destroy,         // closed by its close box, Alt+F4 or the window manager
    Paint,           // its content must be drawn again
    EraseBackground,
    ActivateApp,     // wParam 1: the application gained the focus, 0: lost it
    DisplayChange,   // the desktop's display mode or layout changed
    KeyDown,         // wParam: virtual-key code
    KeyUp,
    SysKeyDown,      // a key with Alt held (or Alt, F10 themselves)
    SysKeyUp,
    SysCommand,      // wParam: one of the system commands below
    Size,            // the client area changed size (MainWindow::GetDrawableSize has the new one)
    Other,
};

// System commands: the screen saver and monitor power-down ask through these.
constexpr uint32_t kSysCommandScreenSave = 0xF140;
constexpr uint32_t kSysCommandMonitorPower = 0xF170;

// Returns 0 when the message was handled, nonzero for default handling.
using WindowProcedure = int (*)(WindowMessage message, uint32_t wParam);

namespace MainWindow {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// Creates the hidden main window (resizable, initial client area 640x480) and sends it Create.
// Needs Display::Available(). 0, or -1 when no window could be made.
int Create(const char* title, WindowProcedure procedure);
// Shows the window, gives it the input focus and holds the screen saver off.
void Show();
// Hides the mouse cursor over the window for the rest of the run.
void HideCursor();
// Shows or hides the mouse cursor over the window.
void ShowCursor(bool shown);
void SetTitle(const char* text);
// The window's icon: ARGB pixels, rows top to bottom (copied).
void SetIcon(const uint32_t* pixels, int width, int height);
// The platform handle (an SDL_Window*) handed to the display device; null without a window.
void* Handle();
// Removes every pending event and delivers it to the window procedure.
void PumpMessages();
// Window geometry for fitting the window to a display mode. Style bits: kStyleCaption set =
// the window has a frame with a title bar.
constexpr uint32_t kStyleCaption = 0x00C00000;
constexpr uint32_t kStyleSysMenu = 0x00080000;
uint32_t GetStyle();
void SetStyle(uint32_t style);
// Outer position and size on the screen, client size.
void GetFrame(int* x, int* y, int* width, int* height);
void GetClientSize(int* width, int* height);
// The client area in pixels, which a high-resolution screen makes larger than its size.
void GetDrawableSize(int* width, int* height);
void GetScreenSize(int* width, int* height);
// Moves and sizes the outer frame; topmost keeps it above other windows.
void SetFrame(int x, int y, int width, int height, bool topmost);
// Asks for the whole window to be drawn again.
void Redraw();
// Destroys the window (no Destroy message: that one means the user closed it).
void Close();

}  // namespace MainWindow

// The virtual-key code of a platform key symbol, or 0 when the key has none.
uint32_t VirtualKeyFromSymbol(int32_t symbol);
