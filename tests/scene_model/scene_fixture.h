#pragma once
// Scenes built in code and drawn on the reference device: a 640x480 display with the resource,
// texture, image and shader managers running, helpers that make square meshes and a camera
// looking down +z, and the device's call log.

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/demo_time.h"
#include "render/render_queue.h"
#include "render/shader_manager.h"
#include "render_core/core_fixture.h"
#include "scene/camera.h"
#include "scene/scene.h"

namespace scenetest {

// A stored camera rotation that, after the quarter turn, looks down +z with y up.
inline Quaternion LookDownZ() { return Quaternion::FromAxisAngle(-kQuarterTurn, {1.0f, 0.0f, 0.0f}); }

// A square of side 2 x half in the mesh's xy plane, facing -z, in one element of the shader
// (acquired here: the geometry gives its reference back).
inline void MakeSquare(Mesh* mesh, const char* name, float half, uint32_t colour, const char* shaderName = "NULL") {
    const int32_t shader = ShaderManager::Acquire(shaderName);
    auto geometry = std::make_unique<MeshGeometry>();
    geometry->name = name;
    const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
    for (const auto& c : corners) geometry->vertices.push_back({c[0], c[1], 0.0f, 0.0f, 0.0f, -1.0f, colour, 0, 0});
    geometry->indices = {0, 2, 1, 1, 2, 3};
    RenderItem item;
    item.shader = shader;
    item.vertices = geometry->vertices.data();
    item.indices = geometry->indices.data();
    item.vertexCount = 4;
    item.triangleCount = 2;
    geometry->elements.push_back(item);
    geometry->radius = half * 1.4142136f;
    mesh->geometry = std::move(geometry);
}

class SceneFixture : public coretest::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ASSERT_EQ(ShaderManager::Init(), 0);
        SetTime(0.0f);
    }

    void TearDown() override {
        scene_.Clear();
        SetCurrentCamera(nullptr);
        ShaderManager::Shutdown();
        CoreFixture::TearDown();
    }

    // One camera at (0, 0, -10) looking down +z, 90 degrees wide, clipping at 1 and 100.
    SceneCamera& AddCamera(const char* name = "Camera01", Vec3 position = {0.0f, 0.0f, -10.0f}) {
        SceneCamera camera;
        camera.position = position;
        camera.rotation = LookDownZ();
        camera.fov = 90.0f;
        camera.nearZ = 1.0f;
        camera.farZ = 100.0f;
        std::strncpy(camera.name, name, sizeof(camera.name) - 1);
        scene_.cameras.push_back(camera);
        return scene_.cameras.back();
    }

    Mesh* AddSquare(const char* name, Vec3 position, float half, uint32_t colour) {
        Mesh* mesh = scene_.AddMesh();
        MakeSquare(mesh, name, half, colour);
        mesh->position = position;
        return mesh;
    }

    // Clears colour and depth, draws the scene at demo time `time` and returns the back buffer.
    std::vector<uint32_t> DrawFrame(float time, uint32_t background = 0xFF0000FF, bool clearColor = false) {
        SetTime(time);
        Clear(background);
        device_->BeginScene();
        scene_.Draw(clearColor);
        device_->EndScene();
        return BackBuffer();
    }

    static uint32_t PendingItems() {
        uint32_t total = 0;
        for (int32_t p = 0; p < 16; ++p) total += RenderQueue::Pending(p);
        return total;
    }

    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : D3DReference::GetCallLog(device_)) {
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        }
        return found;
    }

    Scene scene_;
};

}  // namespace scenetest
