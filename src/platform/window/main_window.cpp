/*
 * Keeps the program's one main window in SDL and turns SDL's events into window messages for a
 * single procedure. Create stores the procedure and makes the window hidden, Show reveals it, and
 * from then on PumpMessages drains the event queue and passes each event down to Deliver, which
 * calls the procedure on the same thread. Destroy is only a message: the SDL window lives until
 * Close. The size queries answer with default sizes while there is no window.
 */
#include "platform/window/main_window.h"

#include <SDL.h>

namespace {

SDL_Window* g_window = nullptr;
WindowProcedure g_procedure = nullptr;
uint32_t g_style = MainWindow::kStyleCaption | MainWindow::kStyleSysMenu;

// The one way to the procedure. Once Close has cleared it, messages still to come from a running
// PumpMessages are dropped here.
void Deliver(WindowMessage message, uint32_t wParam) {
    if (g_procedure) g_procedure(message, wParam);
}

// Alt is tested by its symbols as well as by the modifier state, because its own release arrives
// with the modifier already cleared.
void DeliverKey(const SDL_KeyboardEvent& key, bool down) {
    const uint32_t virtualKey = VirtualKeyFromSymbol(key.keysym.sym);
    if (virtualKey == 0) return;
    // Alt combinations, Alt itself and F10 are system keys.
    const bool system = (key.keysym.mod & KMOD_ALT) != 0 || key.keysym.sym == SDLK_LALT ||
                        key.keysym.sym == SDLK_RALT || key.keysym.sym == SDLK_F10;
    if (down) {
        Deliver(system ? WindowMessage::SysKeyDown : WindowMessage::KeyDown, virtualKey);
        // Alt+F4 closes the window, as the window system's default handling does.
        if (system && key.keysym.sym == SDLK_F4) Deliver(WindowMessage::Destroy, 0);
    } else {
        Deliver(system ? WindowMessage::SysKeyUp : WindowMessage::KeyUp, virtualKey);
    }
}

void DeliverWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Deliver(WindowMessage::ActivateApp, 1);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Deliver(WindowMessage::ActivateApp, 0);
            break;
        // Erasing comes before painting, so the background cannot cover the new picture.
        case SDL_WINDOWEVENT_EXPOSED:
            Deliver(WindowMessage::EraseBackground, 0);
            Deliver(WindowMessage::Paint, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Deliver(WindowMessage::Destroy, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Deliver(WindowMessage::Size, 0);
            break;
        default:
            Deliver(WindowMessage::Other, 0);
            break;
    }
}

void DeliverEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            DeliverKey(event.key, true);
            break;
        case SDL_KEYUP:
            DeliverKey(event.key, false);
            break;
        case SDL_WINDOWEVENT:
            // Events of other SDL windows, such as a canvas window, must not resize or close this
            // one.
            if (event.window.windowID == SDL_GetWindowID(g_window)) DeliverWindowEvent(event.window);
            break;
        case SDL_DISPLAYEVENT:
            Deliver(WindowMessage::DisplayChange, 0);
            break;
        case SDL_QUIT:
            // The last window went away (or the session ends): the window is gone for us too.
            Deliver(WindowMessage::Destroy, 0);
            break;
        default:
            Deliver(WindowMessage::Other, 0);
            break;
    }
}

}  // namespace

// Fails with -1 when a window already exists, leaving that window and its procedure as they were.
int MainWindow::Create(const char* title, WindowProcedure procedure) {
    if (g_window) return -1;
    g_procedure = procedure;
    // Made ready for an OpenGL renderer at once: otherwise the first renderer makes the window
    // again, losing its place and size. Without OpenGL a plain window takes a software renderer.
    // High-resolution screens give the window its pixels: the demo draws at that size.
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                kDefaultHeight, flags | SDL_WINDOW_OPENGL);
    // GlWindowContext::Create refuses the plain window made here, as it lacks the OpenGL flag.
    if (!g_window) {
        g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                    kDefaultHeight, flags);
    }
    if (!g_window) {
        // Leaves the state as before the call, so Create can be tried again.
        g_procedure = nullptr;
        return -1;
    }
    // Sent before Create returns but after g_window is set, so the procedure can already use the
    // window.
    Deliver(WindowMessage::Create, 0);
    return 0;
}

void MainWindow::Show() {
    if (!g_window) return;
    SDL_DisableScreenSaver();
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
    // Without a window manager nobody hands out the focus: take it, so the demo becomes active.
    SDL_SetWindowInputFocus(g_window);
}

// The pixels are ARGB, rows top to bottom without padding.
void MainWindow::SetIcon(const uint32_t* pixels, int width, int height) {
    if (!g_window) return;
    constexpr int kBytesPerPixel = 4;
    // The surface borrows the caller's pixels instead of copying them; the cast is harmless as
    // they are only read.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                           width * kBytesPerPixel, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(g_window, icon);
    // SDL keeps its own copy of the icon, so neither the surface nor the caller's pixels are
    // needed any longer.
    SDL_FreeSurface(icon);
}

void MainWindow::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void MainWindow::ShowCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void MainWindow::SetTitle(const char* text) {
    if (g_window) SDL_SetWindowTitle(g_window, text);
}

uint32_t MainWindow::GetStyle() { return g_style; }

// Only the caption bit changes the SDL window; the other bits are just kept for GetStyle.
void MainWindow::SetStyle(uint32_t style) {
    g_style = style;
    if (g_window) SDL_SetWindowBordered(g_window, (style & kStyleCaption) ? SDL_TRUE : SDL_FALSE);
}

// Gives the outer rectangle, borders included, while SDL reports position and size of the client
// area. With borders of 8 left, right and bottom and 31 on top, a client area of 800x600 at (108,
// 131) becomes 816x639 at (100, 100).
void MainWindow::GetFrame(int* x, int* y, int* width, int* height) {
    *x = *y = 0;
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    if (!g_window) return;
    // Zeros stand when SDL cannot tell the borders; the frame then equals the client area.
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right);
    SDL_GetWindowPosition(g_window, x, y);
    SDL_GetWindowSize(g_window, width, height);
    *x -= left;
    *y -= top;
    *width += left + right;
    *height += top + bottom;
}

// In the window system's logical units, which on high-DPI screens can be fewer than the pixels
// GetDrawableSize reports.
void MainWindow::GetClientSize(int* width, int* height) {
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    if (g_window) SDL_GetWindowSize(g_window, width, height);
}

void MainWindow::GetDrawableSize(int* width, int* height) {
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    if (g_window) SDL_GetWindowSizeInPixels(g_window, width, height);
}

void MainWindow::GetScreenSize(int* width, int* height) {
    SDL_DisplayMode mode{};
    // Without a window the first display is asked, and likewise when SDL returns a negative index
    // for the window's display.
    const int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = kDefaultWidth;
        *height = kDefaultHeight;
    }
}

// The reverse of GetFrame: takes an outer rectangle and hands SDL the client area inside it, so a
// frame read there can be set again here.
void MainWindow::SetFrame(int x, int y, int width, int height, bool topmost) {
    if (!g_window) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right);
    const int clientWidth = width - left - right;
    const int clientHeight = height - top - bottom;
    // A frame smaller than its borders would leave no client area; the requested size is then used
    // unreduced.
    SDL_SetWindowSize(g_window, clientWidth > 0 ? clientWidth : width, clientHeight > 0 ? clientHeight : height);
    SDL_SetWindowPosition(g_window, x + left, y + top);
    SDL_SetWindowAlwaysOnTop(g_window, topmost ? SDL_TRUE : SDL_FALSE);
}

// Calls the procedure at once, without passing through SDL's event queue.
void MainWindow::Redraw() { Deliver(WindowMessage::Paint, 0); }

void* MainWindow::Handle() { return g_window; }

// Returns as soon as the queue is empty; it does not wait for events.
void MainWindow::PumpMessages() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) DeliverEvent(event);
}

// Also undoes what outlives the window: the screen saver is allowed again and the cursor shown.
// With both globals null, Create can make a new window.
void MainWindow::Close() {
    if (!g_window) return;
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_procedure = nullptr;
    SDL_EnableScreenSaver();
    SDL_ShowCursor(SDL_ENABLE);
}
