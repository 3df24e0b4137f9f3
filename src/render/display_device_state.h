#pragma once
// The display device's module state, shared by the files that implement it.

#include <vector>

#include "render/display_device.h"

namespace DisplayDevice {

struct State {
    uint32_t windowStyle = 0;  // read at Open, kept
    std::vector<DeviceResource*> resources;  // the device-resource registry, in registration order
    D3DPRESENT_PARAMETERS presentParameters{};
    uint32_t requestedWidth = 0;
    uint32_t requestedHeight = 0;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    int currentMode = -1;  // index in the mode table, -1 without a device
    HWND window = nullptr;
    DWORD stageStates[kStageCount][kStageStateCount] = {};
    DWORD renderStates[kRenderStateCount] = {};
    D3DCAPS8 caps{};
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::vector<DisplayMode> modes;
    // The measured target's size: the virtual screen covers all of it.
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    // The box-sized surface a back buffer with bars is drawn through (null without bars), and
    // the back buffer's colour and depth while it stands in for them.
    IDirect3DSurface8* screen = nullptr;
    IDirect3DSurface8* screenDepth = nullptr;
    IDirect3DSurface8* savedBack = nullptr;
    IDirect3DSurface8* savedBackDepth = nullptr;
    bool stretch = false;
    DisplayWindow* windowHooks = nullptr;
    bool restorePending = false;  // a reset went through but a resource is still missing
    // What Open was asked for, kept so that the display can switch between window and screen.
    uint32_t bitsPerPixel = 0;
    bool needStencil = false;
    bool fullScreen = false;
    bool vsync = true;
    ModeFilter modeFilter = nullptr;
    // A windowed back buffer of a fixed size instead of the window's (0: the window's).
    uint32_t drawingWidth = 0;
    uint32_t drawingHeight = 0;
    // The window's place before it covered the screen, to go back to.
    RECT windowedFrame{};
    bool hasWindowedFrame = false;
    bool resetPending = false;  // new presentation parameters wait for the next CheckDevice
};

State& GetState();

// Fills the mode table from adapter 0. -1 when a query fails (the table keeps what it has).
int BuildModeTable(State& state);
// The index of the best candidate mode, or -1.
// A full-screen mode has the requested size; a window may take any size, so windowed the size
// is not compared.
int ChooseMode(const State& state, uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool needStencil,
               bool fullScreen, ModeFilter modeFilter);
// The depth format for a back-buffer format: D24S8 with a stencil, else D32, D24X8 or D16;
// D3DFMT_UNKNOWN when none fits.
D3DFORMAT ChooseDepthFormat(IDirect3D8* d3d, UINT adapter, D3DFORMAT backBuffer, bool needStencil);
// Fits the window to the chosen size (windowed; a size of 0 keeps the window's) or the screen
// (full-screen).
void AdjustWindow(State& state, bool fullScreen);
// The size of the device's back buffer now; false without one.
bool BackBufferSize(const State& state, uint32_t* width, uint32_t* height);
// Gives the back buffer back as the target and releases the screen surface (before a reset or
// when the device goes); the next BeginScreen makes it again.
void ReleaseScreen(State& state);

}  // namespace DisplayDevice
