#include "platform/window/main_window.h"

#include <SDL.h>

namespace {

SDL_Window* g_window = nullptr;
WindowProcedure g_procedure = nullptr;

void Deliver(WindowMessage message, uint32_t wParam) {
    if (g_procedure) g_procedure(message, wParam);
}

void DeliverKey(const SDL_KeyboardEvent& key, bool down) {
    const uint32_t virtualKey = VirtualKeyFromSymbol(key.keysym.sym);
    if (virtualKey == 0) return;
    // Alt combinations, Alt itself and F10 are system keys.
    const bool system = (key.keysym.mod & KMOD_ALT) != 0 || key.keysym.sym == SDLK_LALT ||
                        key.keysym.sym == SDLK_RALT || key.keysym.sym == SDLK_F10;
    if (down) {
        Deliver(system ? WindowMessage::SysKeyDown : WindowMessage::KeyDown, virtualKey);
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
        case SDL_WINDOWEVENT_EXPOSED:
            Deliver(WindowMessage::EraseBackground, 0);
            Deliver(WindowMessage::Paint, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Deliver(WindowMessage::Destroy, 0);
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

int MainWindow::Create(const char* title, WindowProcedure procedure) {
    if (g_window) return -1;
    g_procedure = procedure;
    g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                kDefaultHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!g_window) {
        g_procedure = nullptr;
        return -1;
    }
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

void MainWindow::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void MainWindow::SetTitle(const char* text) {
    if (g_window) SDL_SetWindowTitle(g_window, text);
}

void* MainWindow::Handle() { return g_window; }

void MainWindow::PumpMessages() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) DeliverEvent(event);
}

void MainWindow::Close() {
    if (!g_window) return;
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_procedure = nullptr;
    SDL_EnableScreenSaver();
    SDL_ShowCursor(SDL_ENABLE);
}
