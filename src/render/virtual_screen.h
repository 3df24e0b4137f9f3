#pragma once
// The virtual screen: effects, viewports and text positions are all written in 640x480 units
// whatever the render target's size, and the device scales them to its pixels when drawing.

namespace DisplayDevice {

constexpr float kVirtualWidth = 640.0f;
constexpr float kVirtualHeight = 480.0f;

// Where the virtual screen lands on a surface: the largest centred 4:3 box (black bars fill the
// rest), or the whole surface when the viewer asked for the picture stretched.
struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

constexpr ScreenBox FitVirtualScreen(int surfaceWidth, int surfaceHeight, bool stretch) {
    if (stretch || surfaceWidth <= 0 || surfaceHeight <= 0) return {0, 0, surfaceWidth, surfaceHeight};
    // Integer 4:3 arithmetic so that 1920x1080 gives exactly 1440x1080 at x = 240.
    const long long wide = static_cast<long long>(surfaceWidth) * 3;
    const long long tall = static_cast<long long>(surfaceHeight) * 4;
    int width = surfaceWidth;
    int height = surfaceHeight;
    if (wide > tall) {
        width = static_cast<int>(tall / 3);
    } else if (wide < tall) {
        height = static_cast<int>(wide / 4);
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    return {(surfaceWidth - width) / 2, (surfaceHeight - height) / 2, width, height};
}

static_assert(FitVirtualScreen(1920, 1080, false).width == 1440);
static_assert(FitVirtualScreen(1920, 1080, false).x == 240);
static_assert(FitVirtualScreen(640, 1000, false).height == 480);
static_assert(FitVirtualScreen(640, 1000, false).y == 260);

}  // namespace DisplayDevice
