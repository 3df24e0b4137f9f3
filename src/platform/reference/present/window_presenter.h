#pragma once
// The presenter of a windowed run: shows each presented frame in an SDL window, scaled to the
// window's client area with its aspect kept (bars fill the rest). The window belongs to the
// application, which hands it over once it exists. Wiring: pass the SDL_Window* as the HWND of
// CreateDevice, install ClientSize with SetClientSizeQuery (a windowed device of size 0 takes
// the client area), SetWindow, then SetPresenter.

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

    // A ClientSizeQuery for devices whose window handle is an SDL_Window*.
    static bool ClientSize(HWND window, UINT* width, UINT* height);

private:
    void DropRenderer();
    // The frame into the streaming texture (of the frame's size).
    void CopyIntoTexture(const Frame& frame);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

// The destination rectangle of a frame scaled into a client area with its aspect kept.
struct FitRect {
    int x, y, width, height;
};
FitRect FitKeepingAspect(int frameWidth, int frameHeight, int clientWidth, int clientHeight);

}  // namespace D3DReference
