/*
 * Evaluates a scene camera's pose and field of view at a given time, falling back to the static
 * values when no controller applies.
 */
#include "scene/scene_camera.h"

void SceneCamera::SetStartTime(float time) {
    Animatable::SetStartTime(time);
    fovStartTime = time;
}

PosRot SceneCamera::GetPosRotAt(float t) const {
    if (const PosRotController* c = ActiveController()) return c->Evaluate(t, startTime);
    return {position, rotation};
}

float SceneCamera::GetFovAt(float t) const {
    if (fovController && fovController->HasSamples()) return fovController->Evaluate(t, fovStartTime);
    return fov;
}
