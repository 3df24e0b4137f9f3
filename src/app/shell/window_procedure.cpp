/*
 * Turns the main window's messages into application state, calls to the registered listeners and
 * changes to the display device. MainWindowProcedure returns 0 for a message it uses up and 1 to
 * leave the default handling in place. Key messages reach the key listener even when they also
 * switch the full-screen mode.
 */
#include "app/shell/app_shell.h"
#include "platform/base/app_listeners.h"
#include "platform/base/virtual_keys.h"
#include "render/display_device.h"

namespace {
constexpr int kHandled = 0;
constexpr int kDefault = 1;
constexpr uint32_t kActiveMask = 0xFFFF;

// Alt+Enter switches once per press, not again with every repeat of a held key.
bool g_enterDown = false;

void ToggleFullScreen() {
    const bool fullScreen = !DisplayDevice::IsFullScreen();
    // The pointer changes only after a successful switch, so a refused one leaves it matching the
    // mode still in use.
    if (DisplayDevice::SwitchFullScreen(fullScreen) == 0) MainWindow::ShowCursor(!fullScreen);
}

// The device follows the window's new drawable size from the next frame on.
void FollowWindowSize() {
    int width = 0, height = 0;
    MainWindow::GetDrawableSize(&width, &height);
    // A window can report an empty size, for instance while minimised; the back buffer then keeps
    // its last size.
    if (width > 0 && height > 0) {
        DisplayDevice::ResizeBackBuffer(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
}
}  // namespace

int MainWindowProcedure(WindowMessage message, uint32_t wParam) {
    switch (message) {
        case WindowMessage::Create:
            SetMainWindow(MainWindow::Handle());
            return kDefault;
        case WindowMessage::Destroy:
            // PlayStep tests this state before each frame, so closing the window ends the main
            // loop at its next step.
            SetAppRunning(false);
            return kDefault;
        case WindowMessage::Paint:
        case WindowMessage::EraseBackground:
            // Frames are presented by the display; nothing is painted here.
            return kHandled;
        case WindowMessage::ActivateApp:
            // Only the low 16 bits tell active from inactive, so 0x10000 counts as inactive. The
            // state is stored before the listener is called, which therefore receives the new
            // value.
            SetAppActive((wParam & kActiveMask) != 0);
            if (AppStateListener* listener = GetAppStateListener()) listener->OnActivate(IsAppActive());
            return kDefault;
        case WindowMessage::DisplayChange:
            if (AppStateListener* listener = GetAppStateListener()) listener->OnDisplayChange();
            return kDefault;
        case WindowMessage::KeyDown:
        case WindowMessage::SysKeyDown:
            // The test has to come before g_enterDown is set below, or no press would ever switch.
            // Enter already held when Alt goes down does not switch either.
            if (message == WindowMessage::SysKeyDown && wParam == kKeyEnter && !g_enterDown) ToggleFullScreen();
            if (wParam == kKeyEnter) g_enterDown = true;
            if (KeyListener* listener = GetKeyListener()) {
                listener->OnKeyDown(wParam, message == WindowMessage::SysKeyDown ? 1 : 0);
            }
            return kDefault;
        case WindowMessage::KeyUp:
        case WindowMessage::SysKeyUp:
            // Either kind of release clears the flag, since Alt may be let go before Enter and the
            // release then arrives as a plain KeyUp.
            if (wParam == kKeyEnter) g_enterDown = false;
            if (KeyListener* listener = GetKeyListener()) {
                listener->OnKeyUp(wParam, message == WindowMessage::SysKeyUp ? 1 : 0);
            }
            return kDefault;
        case WindowMessage::SysCommand:
            // The screen saver and monitor power-down never start during the demo.
            if (wParam == kSysCommandScreenSave || wParam == kSysCommandMonitorPower) return kHandled;
            return kDefault;
        case WindowMessage::Size:
            FollowWindowSize();
            return kDefault;
        case WindowMessage::Other:
            return kDefault;
    }
    return kDefault;
}
