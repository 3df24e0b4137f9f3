#pragma once
// What the viewer chose in the setup dialog, and the switches the rest of the engine reads.

#include <cstdint>

struct SetupSettingsRecord {
    const char* textExtension;  // appended to the texts file name; ".txt" once the dialog is confirmed
    bool fullscreen;
    bool use16Bit;              // display depth 16 instead of 32
    bool textures32Bit;
    bool antialias;
    int32_t width;              // 0 while no resolution was chosen
    int32_t height;
};

// One record for the whole run, zero until the dialog fills it.
extern SetupSettingsRecord SetupSettings;

// Copy of textures32Bit, read when a texture format is chosen.
extern bool Use32BitTextures;

// Size of the post-processing render targets: 512 without "High Detail"; with it, sized to the
// drawing when the filter loads (1024 at 640x480), or the side --detail names.
constexpr int32_t kDefaultRenderTargetSize = 512;
constexpr int32_t kHighDetailRenderTargetSize = 1024;
extern int32_t RenderTargetWidth;
extern int32_t RenderTargetHeight;

// The detail asked for: a target side, or kDetailAuto for the side that suits the drawing.
constexpr int32_t kDetailAuto = 0;
extern int32_t RenderTargetDetail;
