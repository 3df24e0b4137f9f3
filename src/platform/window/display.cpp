#include "platform/window/display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {
enum class VideoState { Unknown, Up, Missing };
VideoState g_state = VideoState::Unknown;
}  // namespace

bool Display::Available() {
    if (g_state == VideoState::Unknown) {
        g_state = VideoState::Missing;
        // Without any display named in the environment, probing the video drivers only prints
        // their complaints.
        const bool named = getenv("DISPLAY") || getenv("WAYLAND_DISPLAY") || getenv("SDL_VIDEODRIVER");
        if (named && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            // The offscreen and dummy drivers open "windows" nobody can see: no display for us.
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0) {
                g_state = VideoState::Up;
            } else {
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            }
        }
    }
    return g_state == VideoState::Up;
}

std::vector<Display::ScreenMode> Display::Modes() {
    std::vector<ScreenMode> modes;
    if (g_state != VideoState::Up) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            modes.push_back({mode.w, mode.h, mode.refresh_rate});
        }
    }
    return modes;
}

bool Display::DesktopMode(ScreenMode* mode) {
    SDL_DisplayMode desktop{};
    if (g_state != VideoState::Up || SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        return false;
    }
    *mode = {desktop.w, desktop.h, desktop.refresh_rate};
    return true;
}

void Display::Release() {
    if (g_state == VideoState::Up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_state = VideoState::Unknown;
    // The last user of SDL also lets it close its desktop-bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}
