/*
 * Works out the rectangle a scene is drawn into: elapsed time gives a morph amount, the amount
 * blends two rectangles, and clipping cuts the result to the virtual screen. These functions keep
 * no state, so the caller passes start and duration on each call.
 */
#include "fx/scene_viewport.h"

#include <cmath>

#include "render/display_device.h"

namespace {

// Steepness and centre (seconds after the command) of the morph curve.
constexpr float kMorphSteepness = 3.0f;
constexpr float kMorphCentre = 0.15f;
// Coordinates saturate here: far beyond any screen, yet x + w and blends stay finite.
constexpr float kCoordinateLimit = 1.0e6f;

float Clamp(float value, float low, float high) {
    if (!(value > low)) return low;  // NaN included
    return value < high ? value : high;
}

}  // namespace

float ViewportMorphAmount(float now, float start, float duration, bool* finished) {
    const bool running = now < start + duration && duration != 0.0f;
    if (finished) *finished = !running;
    if (!running) return 1.0f;
    // With a duration of 1 s the curve has reached about 0.93 just before the end, and the branch
    // above then takes the last step to exactly 1.
    return 1.0f / (1.0f + std::exp(-kMorphSteepness * (now - start - kMorphCentre)));
}

SceneViewport BlendViewports(const SceneViewport& from, const SceneViewport& to, float amount) {
    return SceneViewport{from.x + amount * (to.x - from.x), from.y + amount * (to.y - from.y),
                         from.w + amount * (to.w - from.w), from.h + amount * (to.h - from.h)};
}

float ViewportCoordinate(float value) {
    if (value != value) return 0.0f;
    return Clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

SceneViewport ClipViewport(const SceneViewport& viewport) {
    const float x = ViewportCoordinate(viewport.x);
    const float y = ViewportCoordinate(viewport.y);
    const float left = Clamp(x, 0.0f, DisplayDevice::kVirtualWidth);
    const float top = Clamp(y, 0.0f, DisplayDevice::kVirtualHeight);
    // The right edge is measured from the unclipped x: x = -100 with w = 300 gives left 0, right
    // 200 and width 200. Using left as the lower bound keeps the width from going negative; x =
    // 700 gives width 0.
    const float right = Clamp(x + ViewportCoordinate(viewport.w), left, DisplayDevice::kVirtualWidth);
    const float bottom = Clamp(y + ViewportCoordinate(viewport.h), top, DisplayDevice::kVirtualHeight);
    return SceneViewport{left, top, right - left, bottom - top};
}
