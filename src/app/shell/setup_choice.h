#pragma once
// What the setup dialog's controls hold, and how a confirmed choice fills SetupSettings and
// the global switches. The command-line options make the same choice without the dialog.

#include <cstdint>

#include "platform/base/setup_settings.h"

// The resolution list, in the order the dialog offers it.
struct Resolution {
    const char* text;
    int32_t width;
    int32_t height;
};
constexpr int kResolutionCount = 4;
extern const Resolution kResolutions[kResolutionCount];

// The detail of a choice that gave no --detail: "High Detail" decides.
constexpr int32_t kDetailFromDialog = -1;

struct SetupChoice {
    bool windowed = false;
    bool use16Bit = true;  // the "16 Bit" radio button is checked at first
    bool antialias = false;
    bool highDetail = false;
    int32_t detail = kDetailFromDialog;  // --detail: a target side or kDetailAuto
    bool textures32Bit = false;
    int resolution = 0;    // index into kResolutions; any other value leaves width and height as they are
};

// Fills SetupSettings, Use32BitTextures, RenderTargetWidth/Height as confirming the dialog does.
void ApplySetupChoice(const SetupChoice& choice);

// The index of "WxH" in the resolution list, or -1.
int FindResolution(const char* text);
