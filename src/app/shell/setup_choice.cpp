/*
 * Copies a SetupChoice into the global settings, and reads and lists the resolutions it can hold.
 * ApplySetupChoice writes shared globals, so a later call replaces what an earlier one set, except
 * the size when the new choice has none.
 */
#include "app/shell/setup_choice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/setup_settings.h"

const Resolution kOriginalResolutions[kOriginalResolutionCount] = {
    {640, 480},
    {800, 600},
    {1024, 768},
    {1280, 1024},
};

namespace {
constexpr char kTextExtension[] = ".txt";

bool ParseSide(const std::string& text, int32_t* side) {
    // strtol would skip leading blanks and take a sign, so " 640" and "+640" are turned away
    // first.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < 1 || value > kMaxResolutionSide) return false;
    *side = static_cast<int32_t>(value);
    return true;
}
}  // namespace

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
    // kDetailAuto is a marker, not a size, so the targets start from the high-detail size until
    // the real one is settled. An explicit detail wins over highDetail: 512 with "High Detail"
    // checked stays 512.
    const int32_t targetSize = RenderTargetDetail == kDetailAuto ? kHighDetailRenderTargetSize : RenderTargetDetail;
    RenderTargetWidth = targetSize;
    RenderTargetHeight = targetSize;
    if (choice.width > 0 && choice.height > 0) {
        SetupSettings.width = choice.width;
        SetupSettings.height = choice.height;
    }
    // The text effect reads the extension from here when it opens the texts file.
    SetupSettings.textExtension = kTextExtension;
}

std::vector<Resolution> ResolutionList(const std::vector<Resolution>& displayModes) {
    std::vector<Resolution> list(kOriginalResolutions, kOriginalResolutions + kOriginalResolutionCount);
    for (const Resolution& mode : displayModes) {
        // Searching the growing list, not just the original four, also drops sizes the display
        // reports twice: a second 1920x1080 is found and skipped.
        if (mode.width > 0 && mode.height > 0 && FindResolution(list, mode.width, mode.height) < 0) {
            list.push_back(mode);
        }
    }
    return list;
}

int FindResolution(const std::vector<Resolution>& list, int32_t width, int32_t height) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].width == width && list[i].height == height) return static_cast<int>(i);
    }
    return -1;
}

bool ParseResolution(const char* text, int32_t* width, int32_t* height) {
    const char* x = strchr(text, 'x');
    if (!x) return false;
    return ParseSide(std::string(text, static_cast<size_t>(x - text)), width) && ParseSide(x + 1, height);
}
