#pragma once
// A camera of an exported scene: its static pose, field of view and clip distances, and the
// controllers that animate it.

#include <cstddef>

#include "scene/animatable.h"

constexpr size_t kSceneCameraNameSize = 256;

class SceneCamera : public Animatable {
public:
    // The field-of-view controller starts with the pose.
    void SetStartTime(float time) override;

    // The pose at scene time t: the controller's when it has one, else the static pose (without
    // the quarter turn).
    PosRot GetPosRotAt(float t) const;
    // The horizontal field of view in degrees at scene time t.
    float GetFovAt(float t) const;

    Vec3 position;
    Quaternion rotation;
    float fov = 45.0f;  // degrees, horizontal
    float nearZ = 1.0f;
    float farZ = 1000.0f;
    char name[kSceneCameraNameSize] = {};  // zero-terminated, as exported
    const FloatController* fovController = nullptr;  // not owned
    float fovStartTime = 0.0f;
};
