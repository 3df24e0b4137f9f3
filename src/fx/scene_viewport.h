#pragma once
// The rectangle a scene effect draws into, in the 640x480 virtual space, and how it morphs
// from one rectangle to another.

#include "render/virtual_screen.h"

struct SceneViewport {
    float x;
    float y;
    float w;
    float h;
};

// The whole virtual screen.
constexpr SceneViewport kFullViewport{0.0f, 0.0f, DisplayDevice::kVirtualWidth, DisplayDevice::kVirtualHeight};

// How far a morph issued at `start` and lasting `duration` seconds has come at `now`: a
// logistic curve that starts at about 0.39 and passes 0.5 at 0.15 s whatever the duration,
// and 1 once the duration is over or when it is 0. `finished` tells whether it was 1.
float ViewportMorphAmount(float now, float start, float duration, bool* finished);

// from + amount x (to - from), value by value.
SceneViewport BlendViewports(const SceneViewport& from, const SceneViewport& to, float amount);

// A script number as a coordinate: NaN becomes 0 and anything beyond the virtual screen's
// reach saturates, so that blends between coordinates stay finite.
float ViewportCoordinate(float value);

// The part of the rectangle on the virtual screen: never negative, never past 640x480, so
// the device accepts it at any target size.
SceneViewport ClipViewport(const SceneViewport& viewport);
