/*
 * Rebuilds a single triangle from the time on each Render and hands it to Voxelizer::Draw, which
 * turns it into cubes. No state is kept between frames, so a given time gives the same corners
 * whatever was rendered before.
 */
#include "fx/voxel_effect.h"

#include <cmath>

#include "fx/command_notes.h"
#include "fx/voxelizer.h"
#include "render/render_queue.h"
#include "render/shader_manager.h"
#include "render/virtual_screen.h"
#include "scene/camera.h"

namespace {

constexpr float kFieldOfView = 90.0f;
constexpr float kAspect = 0.75f;
constexpr float kNear = 1.0f;
constexpr float kFar = 200.0f;
constexpr float kDiscRadius = 10.0f;
constexpr float kDiscDistance = 10.0f;
constexpr float kSliceAngle = 1.705f;  // radians between the slice's two rims
constexpr uint32_t kWhite = 0xFFFFFFFFu;

}  // namespace

VoxelEffect::VoxelEffect(const char* name, EffectRegistry& registry) : Effect(name, registry) {}

int VoxelEffect::Load(const char*) { return 0; }

int VoxelEffect::Render(float time) {
    Camera camera;
    camera.Set(Vec3{}, Quaternion{}, kFieldOfView, kAspect, kNear, kFar);
    camera.SetViewport(0.0f, 0.0f, DisplayDevice::kVirtualWidth, DisplayDevice::kVirtualHeight);
    camera.Apply();
    camera.UpdateFrustum();

    StandardVertex vertices[3] = {};
    vertices[0] = {0.0f, 0.0f, kDiscDistance, 0, 0, 0, kWhite, 0, 0};
    // The outer rim is the straight chord between the two rim corners, not an arc: halfway along
    // it lies 10 x cos(1.705 / 2), about 6.6, from the centre.
    vertices[1] = {kDiscRadius * std::cos(time + kSliceAngle), kDiscRadius * std::sin(time + kSliceAngle),
                   kDiscDistance, 0, 0, 0, kWhite, 0, 0};
    vertices[2] = {kDiscRadius * std::cos(time), kDiscRadius * std::sin(time), kDiscDistance, 0, 0, 0, kWhite, 0, 0};
    // The order 0, 2, 1 makes the triangle face an eye at the origin: the voxelizer's facing test
    // gives about +991 for it, and 0, 1, 2 would give -991 and be culled.
    const uint16_t indices[3] = {0, 2, 1};
    RenderItem item;
    item.shader = ShaderManager::Find(ShaderManager::kNullShaderName);
    item.vertices = vertices;
    item.indices = indices;
    item.vertexCount = 3;
    item.triangleCount = 1;

    Voxelizer::Draw(&item, &camera.GetView());
    RenderQueue::Flush();
    return 1;
}

int VoxelEffect::Command(float time, const char* text) {
    Effect::Command(time, text);
    NoteUnknownCommandWord(*this, text, "and no other");
    return 0;
}
