// Any bytes as a scene text file: read into a scene build, checked for the promises the cache
// writer relies on, and written as a cache into memory. No display is open, so materials with
// textures get no shader and flat-colour ones do.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "files/file_system.h"
#include "files/memory_stream.h"
#include "platform/base/error_box.h"
#include "render/shader_manager.h"
#include "scene/scene_build.h"
#include "scene/scene_cache.h"

namespace {


int QuietSink(const char*, const char*) { return 1; }

// Where each input is written as the scene file: an absolute path (the fuzzer's own corpus
// paths are relative, so the current directory stays) in lower case, as the file system
// normalises paths.
const std::string& ScenePath() {
    static const std::string path = [] {
        const std::string directory = "/tmp/tessaly_scene_text_fuzz_" + std::to_string(getpid());
        if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) abort();
        return directory + "/scene.txt";
    }();
    return path;
}

bool Finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

void CheckBuild(const SceneBuild& build) {
    for (const MeshEntry& mesh : build.meshes) {
        if (mesh.source.elements.empty()) __builtin_trap();
        if (mesh.parent < -1 || mesh.parent >= static_cast<int32_t>(build.meshes.size())) __builtin_trap();
        for (const MeshElement& element : mesh.source.elements) {
            if (element.IndexCount() == 0 || element.IndexCount() % 3 != 0) __builtin_trap();
            if (strnlen(element.shaderName, kMaxShaderName) == kMaxShaderName) __builtin_trap();
            for (const SourceVertex& v : element.vertices) {
                if (!Finite(v.x, v.y, v.z) || !Finite(v.nx, v.ny, v.nz) || !std::isfinite(v.u) ||
                    !std::isfinite(v.v) || v.diffuse != 0xFFFFFFFFu) {
                    __builtin_trap();
                }
            }
            if (element.VertexCount() <= 65536) {
                for (uint16_t index : element.indices) {
                    if (index >= element.VertexCount()) __builtin_trap();
                }
            }
        }
    }
    for (const OwnedPosRotController& owned : build.posRotControllers) {
        const PosRotController& c = *owned.controller;
        for (uint32_t i = 1; i < c.SampleCount(); ++i) {
            if (Quaternion::Dot(c.samples[i - 1].rotation, c.samples[i].rotation) < 0.0f) __builtin_trap();
        }
    }
    if (build.cameras.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(QuietSink);
    const char* path = ScenePath().c_str();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                         static_cast<std::streamsize>(size));
    FileSystem::Init();
    // The scratch folder holds the text: it is the demo the file system may read.
    const std::string& scene = ScenePath();
    FileSystem::SetRoot(scene.substr(0, scene.rfind('/')).c_str());
    if (ShaderManager::Init() != 0) __builtin_trap();
    {
        SceneBuild build;
        if (build.ReadText(path) == 0) {
            CheckBuild(build);
            MemoryStream stream;
            stream.Open("cache", "wb");
            if (SceneCache::Write(build, &stream) != 0) __builtin_trap();
        }
    }
    SceneBuild::LoadMaterials(path);
    ShaderManager::Shutdown();
    FileSystem::Shutdown();
    return 0;
}
