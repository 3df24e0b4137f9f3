#include "app/shell/setup_choice.h"

#include <cstring>

#include "platform/base/setup_settings.h"

const Resolution kResolutions[kResolutionCount] = {
    {"640x480", 640, 480},
    {"800x600", 800, 600},
    {"1024x768", 1024, 768},
    {"1280x1024", 1280, 1024},
};

namespace {
constexpr char kTextExtension[] = ".txt";
}

void ApplySetupChoice(const SetupChoice& choice) {
    SetupSettings.fullscreen = !choice.windowed;
    SetupSettings.use16Bit = choice.use16Bit;
    SetupSettings.antialias = choice.antialias;
    SetupSettings.textures32Bit = choice.textures32Bit;
    Use32BitTextures = choice.textures32Bit;
    // "High Detail" sizes the targets to the drawing; the filter settles the size when it loads.
    RenderTargetDetail = choice.detail != kDetailFromDialog ? choice.detail
                         : choice.highDetail                ? kDetailAuto
                                                            : kDefaultRenderTargetSize;
    const int32_t targetSize = RenderTargetDetail == kDetailAuto ? kHighDetailRenderTargetSize : RenderTargetDetail;
    RenderTargetWidth = targetSize;
    RenderTargetHeight = targetSize;
    if (choice.resolution >= 0 && choice.resolution < kResolutionCount) {
        SetupSettings.width = kResolutions[choice.resolution].width;
        SetupSettings.height = kResolutions[choice.resolution].height;
    }
    // The text effect reads the extension from here when it opens the texts file.
    SetupSettings.textExtension = kTextExtension;
}

int FindResolution(const char* text) {
    for (int i = 0; i < kResolutionCount; ++i) {
        if (strcmp(kResolutions[i].text, text) == 0) return i;
    }
    return -1;
}
