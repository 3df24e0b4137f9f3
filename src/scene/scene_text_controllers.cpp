// Controllers: keyframe tracks of positions and rotations, or of one float (a camera's field of
// view), given to the objects whose ID they name.

#include <cstring>

#include "markup/markup.h"
#include "scene/scene_build.h"
#include "scene/scene_text_steps.h"
#include "scene/scene_text_values.h"

namespace {

// px py pz qx qy qz qw per sample.
constexpr size_t kPosRotSampleFloats = 7;

// The samples of DATA/SAMPLES; false when either tag is missing or a value is not a number.
bool ReadSamples(const MarkupNode& node, std::vector<float>* samples) {
    const MarkupNode* data = node.FindChild("DATA");
    return data && ReadFloatList(data->FindChild("SAMPLES"), samples);
}

// q and -q are the same rotation, but interpolation takes the path between the stored values:
// each sample is turned to the side of the one before, so that slerp never goes the long way.
void MakeRotationsContinuous(PosRotController* controller) {
    for (uint32_t i = 1; i < controller->SampleCount(); ++i) {
        Quaternion& q = controller->samples[i].rotation;
        if (Quaternion::Dot(controller->samples[i - 1].rotation, q) < 0.0f) q = Quaternion::Negate(q);
    }
}

bool ReadPosRotController(const MarkupNode& node, int32_t ownerId, SceneBuild* build) {
    std::vector<float> values;
    if (!ReadSamples(node, &values)) return false;
    auto controller = std::make_unique<PosRotController>();
    const size_t count = values.size() / kPosRotSampleFloats;
    controller->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const float* v = &values[i * kPosRotSampleFloats];
        controller->samples[i] = PosRot{Vec3{v[0], v[1], v[2]}, Quaternion{v[6], v[3], v[4], v[5]}};
    }
    controller->frameRate = static_cast<float>(build->frameRate);
    MakeRotationsContinuous(controller.get());

    // Cameras and lights carry it; every object of the ID gets it.
    const int32_t camera = build->cameraIds.Find(ownerId);
    if (camera != -1) build->cameras[static_cast<size_t>(camera)].SetController(controller.get());
    const int32_t light = build->lightIds.Find(ownerId);
    if (light != -1) build->lights[static_cast<size_t>(light)].SetController(controller.get());
    build->posRotControllers.push_back(OwnedPosRotController{std::move(controller), ownerId});
    return true;
}

bool ReadFloatController(const MarkupNode& node, int32_t ownerId, SceneBuild* build) {
    auto controller = std::make_unique<FloatController>();
    if (!ReadSamples(node, &controller->samples)) return false;
    controller->frameRate = build->frameRate;
    const int32_t camera = build->cameraIds.Find(ownerId);
    if (camera != -1) build->cameras[static_cast<size_t>(camera)].fovController = controller.get();
    build->floatControllers.push_back(OwnedFloatController{std::move(controller), ownerId});
    return true;
}

}  // namespace

bool ReadSceneControllers(const MarkupNode& scene, SceneBuild* build) {
    for (const auto& child : scene.children) {
        if (!child->IsTag("CONTROLLER")) continue;
        // Tracks of other kinds (and of none) are left out.
        const char* type = ReadString(*child, "TYPE");
        const bool posRot = type && strcmp(type, "POSROT") == 0;
        const bool single = type && strcmp(type, "FLOAT") == 0;
        if (!posRot && !single) continue;
        int32_t ownerId = 0;
        if (!ReadInt(*child, "OWNERID", &ownerId)) return false;
        if (posRot ? !ReadPosRotController(*child, ownerId, build) : !ReadFloatController(*child, ownerId, build)) {
            return false;
        }
    }
    return true;
}
