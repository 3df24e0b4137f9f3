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
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    DisplayWindow* windowHooks = nullptr;
    bool restorePending = false;  // a reset went through but a resource is still missing
};

State& GetState();

// Fills the mode table from adapter 0. -1 when a query fails (the table keeps what it has).
int BuildModeTable(State& state);
// The index of the best candidate mode, or -1.
int ChooseMode(const State& state, uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool needStencil,
               bool fullScreen, ModeFilter modeFilter);
// Fits the window to the chosen size (windowed) or the screen (full-screen).
void AdjustWindow(State& state, bool fullScreen);

}  // namespace DisplayDevice
