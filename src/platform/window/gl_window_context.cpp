#include "platform/window/gl_window_context.h"

#include <SDL.h>

namespace {

// The page's WebGL 2 is OpenGL ES 3.0; the desktop asks for 3.3 core.
#if defined(__EMSCRIPTEN__)
constexpr int kGlMajor = 3;
constexpr int kGlMinor = 0;
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_ES;
#else
constexpr int kGlMajor = 3;
constexpr int kGlMinor = 3;
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_CORE;
#endif
constexpr int kColourBits = 8;

// What is asked of the driver, in turn, until it makes a context.
struct ContextRequest {
    int flags;
    int resetNotification;
};
#if defined(__EMSCRIPTEN__)
// The browser reports a lost WebGL context itself.
constexpr ContextRequest kContextRequests[] = {{0, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION}};
#else
// First a context the driver loses on a GPU reset, so that the device hears of the reset
// (isolated from other programs' resets where the driver can, else without), then the plain one.
constexpr ContextRequest kContextRequests[] = {
    {SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG | SDL_GL_CONTEXT_RESET_ISOLATION_FLAG, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT},
    {SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT},
    {0, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION},
};
#endif

SDL_GLContext g_context = nullptr;

}  // namespace

void GlWindowContext::RequestAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kGlProfile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, kColourBits);
    // The device draws into its own framebuffers; the window's only receives the finished frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void GlWindowContext::ResetAttributes() { SDL_GL_ResetAttributes(); }

int GlWindowContext::Create(void* window, bool vsync, std::string* error) {
    if (g_context) return 0;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    if (!sdlWindow || (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL) == 0) {
        if (error) *error = "the window was not made for OpenGL";
        return -1;
    }
    for (const ContextRequest& request : kContextRequests) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, request.flags);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, request.resetNotification);
        g_context = SDL_GL_CreateContext(sdlWindow);
        if (g_context) break;
    }
    if (!g_context) {
        if (error) *error = SDL_GetError();
        return -1;
    }
    if (SDL_GL_MakeCurrent(sdlWindow, g_context) != 0) {
        if (error) *error = SDL_GetError();
        Destroy();
        return -1;
    }
    // Without vsync the frame shows at once; a driver that refuses either keeps its own pacing.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    return 0;
}

void GlWindowContext::Destroy() {
    if (!g_context) return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(g_context);
    g_context = nullptr;
}

void GlWindowContext::Swap(void* user) { SDL_GL_SwapWindow(static_cast<SDL_Window*>(user)); }

bool GlWindowContext::DrawableSize(void* user, unsigned* width, unsigned* height) {
    SDL_Window* window = static_cast<SDL_Window*>(user);
    if (!window) return false;
    int w = 0;
    int h = 0;
    // High-DPI displays: the drawable has more pixels than the window's logical size.
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0) return false;
    *width = static_cast<unsigned>(w);
    *height = static_cast<unsigned>(h);
    return true;
}

void* GlWindowContext::ProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }
