// Any bytes as a scene cache, read into a scene on the reference device with the shader
// manager started, so geometry, static buffers and shaders are made as in a demo. A refused
// file must leave the scene empty; an accepted one must only hold items whose ranges lie in
// their geometry and whose indices stay inside their element.

#include <cstddef>
#include <cstdint>

#include "files/file_system.h"
#include "files/memory_stream.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "scene/scene.h"
#include "scene/scene_cache.h"

namespace {

int QuietSink(const char*, const char*) { return 1; }

bool StartDevice() {
    SetMessageSink(QuietSink);
    FileSystem::Init();
    D3DReference::RegisterDevice();
    if (DisplayDevice::Startup() != 0) return false;
    if (DisplayDevice::Open(nullptr, 640, 480, 32, false, false, DisplayDevice::AlphaTextureModeFilter,
                            DisplayDevice::kAlphaTextureFilterName, false, false, false) != 0) {
        return false;
    }
    return ResourceManager::Init() == 0 && ShaderManager::Init() == 0;
}

void CheckGeometry(const MeshGeometry& g) {
    for (const RenderItem& item : g.elements) {
        const size_t first = static_cast<size_t>(item.vertices - g.vertices.data());
        if (first != item.firstVertex || first + item.vertexCount > g.vertices.size()) __builtin_trap();
        const size_t firstIndex = static_cast<size_t>(item.indices - g.indices.data());
        if (firstIndex != item.firstIndex || firstIndex + item.triangleCount * 3u > g.indices.size()) __builtin_trap();
        for (uint32_t i = 0; i < item.triangleCount * 3u; ++i) {
            if (item.indices[i] >= item.vertexCount) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = StartDevice();
    if (!ready) __builtin_trap();
    MemoryStream stream(data, size);
    Scene scene;
    if (SceneCache::Read(&scene, &stream) != 0) {
        if (!scene.meshes.empty() || !scene.cameras.empty() || !scene.lights.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& mesh : scene.meshes) {
        CheckGeometry(*mesh->geometry);
        // Parents never form a loop.
        size_t steps = 0;
        for (const Mesh* m = mesh->parent; m; m = m->parent) {
            if (++steps > scene.meshes.size()) __builtin_trap();
        }
    }
    scene.Clear();
    return 0;
}
