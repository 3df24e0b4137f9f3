/*
 * Shows an owner-drawn ARGB picture in a single fixed-size SDL window and turns SDL's events into
 * CanvasEvent values. Open fills the shared window, renderer and texture; Present copies the
 * pixels into the texture and draws it; WaitEvent takes one event off SDL's queue and passes it
 * through Translate. Close releases all three and nulls them, which is what lets Open succeed
 * again.
 */
#include "platform/window/canvas_window.h"

#include <SDL.h>

#include "platform/window/main_window.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_width = 0;
int g_height = 0;

constexpr int kBytesPerPixel = 4;

// Events of other windows, other mouse buttons and unlisted types come out as Kind::None, the same
// as a timeout, so None does not prove that the full wait has passed.
CanvasEvent Translate(const SDL_Event& event) {
    CanvasEvent out;
    const Uint32 id = SDL_GetWindowID(g_window);
    switch (event.type) {
        // SDL_QUIT carries no window id, so it counts as closing this window.
        case SDL_QUIT:
            out.kind = CanvasEvent::Kind::Close;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == id && event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.kind = CanvasEvent::Kind::Close;
            } else if (event.window.windowID == id && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                SDL_RenderPresent(g_renderer);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT) {
                out.kind = event.type == SDL_MOUSEBUTTONDOWN ? CanvasEvent::Kind::MouseDown
                                                             : CanvasEvent::Kind::MouseUp;
                out.x = event.button.x;
                out.y = event.button.y;
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.windowID == id) {
                out.kind = CanvasEvent::Kind::KeyDown;
                out.key = VirtualKeyFromSymbol(event.key.keysym.sym);
                out.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            }
            break;
        default:
            break;
    }
    return out;
}

}  // namespace

int CanvasWindow::Open(const char* caption, int width, int height) {
    // A second Open fails and leaves the window already showing untouched.
    if (g_window) return -1;
    // Centred on the screen and raised above the others once, then an ordinary window.
    g_window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!g_window) return -1;
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    if (g_renderer) {
        g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
    }
    // This one test also covers a failed renderer, because the texture then stayed null. Close
    // copes with a partly built set.
    if (!g_texture) {
        Close();
        return -1;
    }
    g_width = width;
    g_height = height;
    SDL_RaiseWindow(g_window);
    SDL_SetWindowInputFocus(g_window);
    return 0;
}

void CanvasWindow::Present(const uint32_t* pixels) {
    if (!g_texture) return;
    // The pitch is in bytes: a canvas 320 pixels wide has rows of 1280.
    SDL_UpdateTexture(g_texture, nullptr, pixels, g_width * kBytesPerPixel);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
}

CanvasEvent CanvasWindow::WaitEvent(int timeoutMs) {
    SDL_Event event;
    if (!g_window || !SDL_WaitEventTimeout(&event, timeoutMs)) return CanvasEvent{};
    return Translate(event);
}

void CanvasWindow::Close() {
    // The texture goes first, since destroying the renderer would free its textures too.
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
    // Events of the closed window must not reach the next one.
    SDL_PumpEvents();
    // The flush removes only what is already queued, hence the pump before it.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
