#pragma once
// A light of an exported scene: the device's light record, handed over unchanged, and the
// controller that moves it.

#include "platform/d3d/d3d8_types.h"
#include "scene/animatable.h"

class SceneLight : public Animatable {
public:
    SceneLight();
    // With a controller: its position follows the controller and, for a directional light, its
    // direction follows the turned rotation. Static lights keep what was read.
    void Animate(float t);

    D3DLIGHT8 light;
};
