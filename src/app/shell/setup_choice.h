#pragma once
// What the setup dialog's controls hold, and how a confirmed choice fills SetupSettings and
// the global switches. The command-line options make the same choice without the dialog.

#include <cstdint>
#include <vector>

#include "platform/base/setup_settings.h"

// A resolution of the list: the window's client size, or the full-screen mode.
struct Resolution {
    int32_t width;
    int32_t height;
};
// The four sizes the list always starts with.
constexpr int kOriginalResolutionCount = 4;
extern const Resolution kOriginalResolutions[kOriginalResolutionCount];
// The largest side a resolution may have (as the drawing sizes of the commands).
constexpr int32_t kMaxResolutionSide = 8192;

// The detail of a choice that gave no --detail: "High Detail" decides.
constexpr int32_t kDetailFromDialog = -1;

struct SetupChoice {
    bool windowed = false;
    bool use16Bit = true;  // the "16 Bit" radio button is checked at first
    bool antialias = false;
    bool highDetail = false;
    int32_t detail = kDetailFromDialog;  // --detail: a target side or kDetailAuto
    bool textures32Bit = false;
    // The chosen resolution; 0 x 0 when none was chosen, which leaves width and height as they
    // are (a window then keeps its size, full screen takes the desktop's own mode).
    int32_t width = 0;
    int32_t height = 0;
};

// Fills SetupSettings, Use32BitTextures, RenderTargetWidth/Height as confirming the dialog does.
void ApplySetupChoice(const SetupChoice& choice);

// The dialog's list: the four original resolutions first, then each other size of the display's
// modes once, in the order given.
std::vector<Resolution> ResolutionList(const std::vector<Resolution>& displayModes);
// The index of a size in a list, or -1.
int FindResolution(const std::vector<Resolution>& list, int32_t width, int32_t height);
// Reads "WxH" (1 to kMaxResolutionSide each). False for anything else.
bool ParseResolution(const char* text, int32_t* width, int32_t* height);
