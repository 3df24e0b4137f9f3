/*
 * Owns and links the contents of a scene. Meshes and controllers are held through unique_ptr, so
 * the raw pointers handed out by the Add methods and kept in the parent and attached links stay
 * valid while the lists grow or are swapped. SetParent keeps both directions of a link in step,
 * and Clear and TakeContents drop or replace the contents as a whole.
 */
#include "scene/scene.h"

#include <cstring>

#include "platform/base/text_case.h"
#include "render/shader_manager.h"
#include "render/virtual_screen.h"
#include "scene/camera.h"

namespace {

}  // namespace

Scene::~Scene() { Clear(); }

void Scene::Clear() {
    // Children point at parents and parents at children: drop the links before the meshes.
    for (auto& mesh : meshes) {
        mesh->attached.clear();
        mesh->parent = nullptr;
    }
    meshes.clear();
    lights.clear();
    cameras.clear();
    posRotControllers.clear();
    floatControllers.clear();
    fogEnabled = false;
    fogStart = 0.0f;
    fogEnd = 1.0f;
    fogColor = 0xFFFFFFFF;
    x = 0.0f;
    y = 0.0f;
    w = DisplayDevice::kVirtualWidth;
    h = DisplayDevice::kVirtualHeight;
    noiseAmplitude[0] = noiseAmplitude[1] = noiseAmplitude[2] = 0.0f;
    noiseStart = 0.0f;
    noiseDuration = 0.0f;
    currentCamera = 0;
}

void Scene::SetStartTime(float time) {
    // Kept as well as passed on, so that TakeContents can give it to objects that arrive later.
    startTime = time;
    for (auto& mesh : meshes) mesh->SetStartTime(time);
    for (SceneLight& light : lights) light.SetStartTime(time);
    for (SceneCamera& camera : cameras) camera.SetStartTime(time);
}

void Scene::SelectCamera(const char* name) {
    if (!name) return;
    for (size_t i = 0; i < cameras.size(); ++i) {
        // The search goes on after a match: with "Cam1" at 0 and "CAM1" at 1, either name selects
        // 1.
        if (EqualsIgnoringCase(cameras[i].name, name)) currentCamera = static_cast<int32_t>(i);
    }
}

Mesh* Scene::FindMesh(const char* name) const {
    if (!name) return nullptr;
    for (const auto& mesh : meshes) {
        // Geometry names are upper-cased and this comparison is exact, so a lower-case name finds
        // nothing. Meshes without geometry have no name to match.
        if (mesh->geometry && mesh->geometry->name == name) return mesh.get();
    }
    return nullptr;
}

void Scene::SetFog(bool enabled, float start, float end, uint32_t color) {
    fogEnabled = enabled;
    fogStart = start;
    fogEnd = end;
    fogColor = color;
}

void Scene::SetViewport(float vx, float vy, float vw, float vh) {
    x = vx;
    y = vy;
    w = vw;
    h = vh;
}

void Scene::SetNoise(float nx, float ny, float nz, float start, float duration) {
    noiseAmplitude[0] = nx;
    noiseAmplitude[1] = ny;
    noiseAmplitude[2] = nz;
    noiseStart = start;
    noiseDuration = duration;
}

// Swapping moves no mesh, so links within each set survive. Mesh pointers obtained from this scene
// earlier now refer to objects owned by built and last only as long as it keeps them.
void Scene::TakeContents(Scene& built) {
    meshes.swap(built.meshes);
    lights.swap(built.lights);
    cameras.swap(built.cameras);
    posRotControllers.swap(built.posRotControllers);
    floatControllers.swap(built.floatControllers);
    // Checked after the swap, against the new list: index 2 with two cameras falls back to 0.
    if (currentCamera < 0 || static_cast<size_t>(currentCamera) >= cameras.size()) currentCamera = 0;
    // The new meshes, lights and cameras start their animation where the old ones did.
    SetStartTime(startTime);
}

void Scene::RegisterVoxelElements() {
    for (auto& mesh : meshes) {
        if (!mesh->geometry) continue;
        for (RenderItem& item : mesh->geometry->elements) {
            if (const Shader* shader = ShaderManager::Get(item.shader)) shader->HandToVoxelizer(&item);
        }
    }
}

Mesh* Scene::AddMesh() {
    meshes.push_back(std::make_unique<Mesh>());
    return meshes.back().get();
}

PosRotController* Scene::AddPosRotController() {
    posRotControllers.push_back(std::make_unique<PosRotController>());
    return posRotControllers.back().get();
}

FloatController* Scene::AddFloatController() {
    floatControllers.push_back(std::make_unique<FloatController>());
    return floatControllers.back().get();
}

// On -1 nothing is changed, so a child that already had a parent keeps it.
int Scene::SetParent(Mesh* child, Mesh* parent) {
    if (!child || !parent) return -1;
    // Walking up from the new parent must not reach the child; the walk is bounded by the mesh
    // count so that an existing loop cannot hold it either.
    const Mesh* up = parent;
    // A chain without a loop visits each mesh at most once and ends at null within the bound. The
    // first step compares the parent itself, which rejects a mesh as its own parent.
    for (size_t steps = 0; up && steps <= meshes.size(); ++steps, up = up->parent) {
        if (up == child) return -1;
    }
    // Still not null here means the walk ran out of steps inside an existing loop.
    if (up) return -1;
    if (child->parent) {
        auto& siblings = child->parent->attached;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == child) {
                // The old entry has to go, or the former parent would still draw the child.
                // Erasing keeps the other siblings in their drawing order.
                siblings.erase(it);
                break;
            }
        }
    }
    child->parent = parent;
    parent->attached.push_back(child);
    return 0;
}
