// Cameras and lights.

#include <cstring>

#include "markup/markup.h"
#include "scene/scene_build.h"
#include "scene/scene_text_steps.h"
#include "scene/scene_text_values.h"

namespace {

// Every light lights the whole scene.
constexpr float kLightRange = 1000000.0f;
// FARATTENUATION is scaled so that a light has faded well before its far distance.
constexpr float kFarAttenuationScale = 0.15f;

// Adds nothing to the build until every required tag has been read, so a false return leaves the
// cameras and their IDs as they were.
bool ReadCamera(const MarkupNode& node, SceneBuild* build) {
    int32_t id = 0;
    PosRot posRot;
    SceneCamera camera;
    if (!ReadInt(node, "ID", &id) || !ReadPosRot(node, "POSITION", "ROTATION", &posRot) ||
        !ReadFloats(node, "FOV", &camera.fov, 1) || !ReadFloats(node, "NEAR", &camera.nearZ, 1) ||
        !ReadFloats(node, "FAR", &camera.farZ, 1)) {
        return false;
    }
    camera.position = posRot.position;
    camera.rotation = posRot.rotation;
    // The name is optional; a longer one keeps its first characters.
    const char* name = ReadString(node, "NAME");
    // The copy stops one byte short of the array, so the zero put in the last byte here is what
    // ends a name that fills it.
    memset(camera.name, 0, sizeof camera.name);
    if (name) strncpy(camera.name, name, sizeof camera.name - 1);
    build->cameras.push_back(std::move(camera));
    build->cameraIds.Set(id, static_cast<int32_t>(build->cameras.size() - 1));
    return true;
}

D3DCOLORVALUE ColorValue(const float* rgb) { return D3DCOLORVALUE{rgb[0], rgb[1], rgb[2], 0.0f}; }

bool ReadLight(const MarkupNode& node, SceneBuild* build) {
    int32_t id = 0;
    float position[3];
    if (!ReadInt(node, "ID", &id) || !ReadFloats(node, "POSITION", position, 3)) return false;
    SceneLight light;
    D3DLIGHT8& d3d = light.light;
    d3d = D3DLIGHT8{};
    d3d.Position = D3DVECTOR{position[0], position[1], position[2]};
    float color[3] = {1.0f, 1.0f, 1.0f};
    // COLOR is optional, so the result is ignored and white is the starting value.
    ReadFloats(node, "COLOR", color, 3);
    d3d.Diffuse = d3d.Specular = ColorValue(color);
    // Each light carries the whole scene ambient, as ReadSceneInfo left it in the build, so that
    // has to run first.
    d3d.Ambient = ColorValue(build->ambient);

    // A light without a TYPE, or with another word, is a point light.
    const char* type = ReadString(node, "TYPE");
    const bool directional = type && (strcmp(type, "DIRECTIONAL") == 0 || strcmp(type, "TDIRECTIONAL") == 0);
    d3d.Type = directional ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
    if (directional) {
        float rotation[4];
        if (!ReadFloats(node, "ROTATION", rotation, 4)) return false;
        // The text gives x y z w while Quaternion starts with w: 0 0 0 1 becomes {1, 0, 0, 0}, the
        // identity.
        const Quaternion q{rotation[3], rotation[0], rotation[1], rotation[2]};
        const Vec3 direction = Quaternion::ToMatrix3(CameraQuarterTurn(q)).row[2];
        d3d.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    }

    float multiplier = 1.0f;
    float farAttenuation = 0.0f;
    ReadFloats(node, "MULTIPLIER", &multiplier, 1);
    // Direct3D divides the light by Attenuation0 + Attenuation1 x distance. With MULTIPLIER 2 and
    // FARATTENUATION 100, Attenuation1 is 1 / 2 / 15 = 0.033: the light has strength 2 at distance
    // 15 and 0.3 at 100.
    if (ReadFloats(node, "FARATTENUATION", &farAttenuation, 1) && farAttenuation != 0.0f) {
        d3d.Attenuation0 = 0.0f;
        d3d.Attenuation1 = 1.0f / multiplier / (farAttenuation * kFarAttenuationScale);
    } else {
        // No falloff: MULTIPLIER 2 gives a constant divisor of 0.5, twice the colour at any
        // distance.
        d3d.Attenuation0 = 1.0f / multiplier;
        d3d.Attenuation1 = 0.0f;
    }
    d3d.Attenuation2 = 0.0f;
    d3d.Range = kLightRange;
    build->lights.push_back(std::move(light));
    build->lightIds.Set(id, static_cast<int32_t>(build->lights.size() - 1));
    return true;
}

}  // namespace

// The defaults go in first, so a scene without SCENEINFO still has a frame rate for its
// controllers and black ambient for its lights.
void ReadSceneInfo(const MarkupNode& scene, SceneBuild* build) {
    build->frameRate = kDefaultFrameRate;
    build->ambient[0] = build->ambient[1] = build->ambient[2] = 0.0f;
    const MarkupNode* info = scene.FindChild("SCENEINFO");
    if (!info) return;
    ReadInt(*info, "FRAMERATE", &build->frameRate);
    ReadFloats(*info, "AMBIENT", build->ambient, 3);
}

bool ReadSceneCameras(const MarkupNode& scene, SceneBuild* build) {
    for (const auto& child : scene.children) {
        if (child->IsTag("CAMERA") && !ReadCamera(*child, build)) return false;
    }
    return true;
}

// Has to run before ReadSceneControllers, which finds its lights through the IDs recorded here.
bool ReadSceneLights(const MarkupNode& scene, SceneBuild* build) {
    for (const auto& child : scene.children) {
        if (child->IsTag("LIGHT") && !ReadLight(*child, build)) return false;
    }
    return true;
}
