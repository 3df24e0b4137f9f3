#pragma once
// The presenter of a windowed run: shows each presented frame in an SDL window, scaled to the
// window's client area with its aspect kept (bars fill the rest). The window belongs to the
// application, which hands it over once it exists. Wiring: pass the SDL_Window* as the HWND of
// CreateDevice, install ClientSize with SetClientSizeQuery (a windowed device of size 0 takes
// the client area), SetWindow, then SetPresenter.

#include <chrono>

#include "platform/reference/reference.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace D3DReference {

class WindowPresenter final : public Presenter {
public:
    WindowPresenter() = default;
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Not owned; null detaches (frames are then dropped).
    void SetWindow(SDL_Window* window);

    void PresentFrame(const Frame& frame) override;

    // The frame fills the whole client area instead of keeping its aspect.
    void SetStretch(bool stretch) { stretch_ = stretch; }
    // Holds presents to the display's refresh rate (this presenter has no vertical sync of its
    // own): each present waits for the next refresh tick. Off: frames go as fast as drawn.
    void SetPacing(bool pacing) { pacing_ = pacing; }

    // A ClientSizeQuery for devices whose window handle is an SDL_Window*.
    static bool ClientSize(HWND window, UINT* width, UINT* height);

private:
    void DropRenderer();
    // The frame into the streaming texture (of the frame's size).
    void CopyIntoTexture(const Frame& frame);
    // Sleeps until the next refresh tick after a present.
    void WaitForRefresh();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool stretch_ = false;
    bool pacing_ = false;
    std::chrono::steady_clock::time_point nextTick_{};
};

// The destination rectangle of a frame scaled into a client area with its aspect kept.
struct FitRect {
    int x, y, width, height;
};
FitRect FitKeepingAspect(int frameWidth, int frameHeight, int clientWidth, int clientHeight);

// The next refresh tick after `now`: one period after the last tick, or a period after now when
// the frame came more than a period late (the ticks start again from there).
std::chrono::steady_clock::time_point NextRefreshTick(std::chrono::steady_clock::time_point lastTick,
                                                      std::chrono::steady_clock::time_point now,
                                                      std::chrono::steady_clock::duration period);

}  // namespace D3DReference
