#include "fx/post_target_size.h"

#include <algorithm>

#include "platform/base/setup_settings.h"
#include "render/virtual_screen.h"

int32_t PostTargetSide(int32_t detail, int32_t surfaceWidth, int32_t surfaceHeight, bool stretch, uint32_t maxSide) {
    if (detail != kDetailAuto) return detail;
    const DisplayDevice::ScreenBox box = DisplayDevice::FitVirtualScreen(surfaceWidth, surfaceHeight, stretch);
    const int32_t larger = std::max(box.width, box.height);
    int32_t side = kMinAutoTargetSide;
    while (side < larger && side <= INT32_MAX / 2) side *= 2;
    // The largest power of two the device takes: targets stay square powers of two.
    if (maxSide > 0) {
        while (side > 1 && static_cast<uint32_t>(side) > maxSide) side /= 2;
    }
    return side;
}
