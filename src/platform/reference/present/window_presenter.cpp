/*
 * Shows finished frames in an SDL window. PresentFrame copies the frame into a streaming texture,
 * draws it scaled over a black background and, when pacing is on, sleeps until the next refresh
 * tick. The renderer and texture are created when first needed and kept between frames; a new
 * frame size replaces only the texture. Both are tied to the current window, so switching windows
 * or destroying the presenter releases them.
 */
#include "platform/reference/present/window_presenter.h"

#include <SDL.h>

#include <cstring>
#include <thread>

#include "platform/reference/pipeline/raster_threads.h"

namespace D3DReference {

FitRect FitKeepingAspect(int frameWidth, int frameHeight, int clientWidth, int clientHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return {0, 0, 0, 0};
    // Compare the two aspect ratios without rounding: fw/fh against cw/ch.
    const int64_t lhs = static_cast<int64_t>(frameWidth) * clientHeight;
    const int64_t rhs = static_cast<int64_t>(clientWidth) * frameHeight;
    FitRect r;
    // The frame is at least as wide in shape as the client area, so width is the limit and the
    // bars go above and below. A 640x480 frame in 1920x1080 takes the other branch: 691200 is less
    // than 921600, so it becomes 1440x1080 at x = 240.
    if (lhs >= rhs) {
        r.width = clientWidth;
        r.height = static_cast<int>(static_cast<int64_t>(clientWidth) * frameHeight / frameWidth);
    } else {
        r.height = clientHeight;
        r.width = static_cast<int>(static_cast<int64_t>(clientHeight) * frameWidth / frameHeight);
    }
    r.x = (clientWidth - r.width) / 2;
    r.y = (clientHeight - r.height) / 2;
    return r;
}

namespace {
// A display that does not say its rate is taken to refresh 60 times a second.
constexpr int kDefaultRefreshRate = 60;
}  // namespace

std::chrono::steady_clock::time_point NextRefreshTick(std::chrono::steady_clock::time_point lastTick,
                                                      std::chrono::steady_clock::time_point now,
                                                      std::chrono::steady_clock::duration period) {
    const auto next = lastTick + period;
    // Ticks step from the previous tick, not from now, so small delays don't add up. With a period
    // of 16 and a last tick at 100, a call at 120 still returns 116 and the sleep ends at once,
    // while a call at 140 is over a period late and restarts at 156. A zero last tick marks the
    // first frame.
    if (next + period < now || lastTick == std::chrono::steady_clock::time_point{}) return now + period;
    return next;
}

WindowPresenter::~WindowPresenter() { DropRenderer(); }

void WindowPresenter::WaitForRefresh() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : kDefaultRefreshRate;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) / rate;
    nextTick_ = NextRefreshTick(nextTick_, std::chrono::steady_clock::now(), period);
    // The demo's clock runs on its own: waiting only spaces the frames out.
    std::this_thread::sleep_until(nextTick_);
}

// The texture goes first because destroying an SDL renderer also frees its textures.
void WindowPresenter::DropRenderer() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
}

void WindowPresenter::SetWindow(SDL_Window* window) {
    if (window == window_) return;
    DropRenderer();
    window_ = window;
}

bool WindowPresenter::ClientSize(HWND window, UINT* width, UINT* height) {
    if (!window || !width || !height) return false;
    int w = 0, h = 0;
    // Pixels, not window units: a high-resolution screen has more of them.
    SDL_GetWindowSizeInPixels(static_cast<SDL_Window*>(window), &w, &h);
    if (w <= 0 || h <= 0) return false;
    *width = static_cast<UINT>(w);
    *height = static_cast<UINT>(h);
    return true;
}

void WindowPresenter::CopyIntoTexture(const Frame& frame) {
    void* bits = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &bits, &pitch) != 0) {
        // If locking fails, SDL copies the frame itself. It wants the pitch in bytes, whereas
        // frame.pitch counts pixels.
        SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.pitch * static_cast<int>(sizeof(uint32_t)));
        return;
    }
    // The rows go over on the raster threads: a full-frame copy is too much for one.
    const size_t bytes = static_cast<size_t>(frame.width) * sizeof(uint32_t);
    RasterThreads::ForBands(frame.height, static_cast<size_t>(frame.width) * frame.height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            // Rows are copied one by one because the texture's pitch may differ from the frame's.
            // Bands cover separate rows, so the threads never write to the same one.
            std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * pitch,
                        frame.pixels + static_cast<size_t>(y) * frame.pitch, bytes);
        }
    });
    SDL_UnlockTexture(texture_);
}

void WindowPresenter::PresentFrame(const Frame& frame) {
    if (!window_ || frame.width <= 0 || frame.height <= 0) return;
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) return;
    }
    if (!texture_ || textureWidth_ != frame.width || textureHeight_ != frame.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        // SDL reads this hint when a texture is created, so it has to be set before the next call.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                     frame.height);
        if (!texture_) return;
        textureWidth_ = frame.width;
        textureHeight_ = frame.height;
    }
    CopyIntoTexture(frame);
    int clientWidth = 0, clientHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &clientWidth, &clientHeight);
    const FitRect fit = stretch_ ? FitRect{0, 0, clientWidth, clientHeight}
                                 : FitKeepingAspect(frame.width, frame.height, clientWidth, clientHeight);
    const SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
    // Clearing to black paints the bars that the fitted picture leaves uncovered.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    if (pacing_) WaitForRefresh();
}

}  // namespace D3DReference
