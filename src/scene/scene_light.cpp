/*
 * Starts as a zeroed point light; each Animate call takes the controller's pose and overwrites
 * only the position and, if directional, the direction.
 */
#include "scene/scene_light.h"

SceneLight::SceneLight() : light{} {
    light.Type = D3DLIGHT_POINT;
}

void SceneLight::Animate(float t) {
    const PosRotController* c = ActiveController();
    if (!c) return;
    const PosRot pose = c->Evaluate(t, startTime);
    light.Position = {pose.position.x, pose.position.y, pose.position.z};
    if (light.Type == D3DLIGHT_DIRECTIONAL) {
        const Vec3 forward = Quaternion::ToMatrix3(CameraQuarterTurn(pose.rotation)).row[2];
        light.Direction = {forward.x, forward.y, forward.z};
    }
}
