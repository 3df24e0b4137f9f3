#pragma once
// The in-memory result of reading one scene text: textures, materials turned into shaders,
// meshes split into one element per material, lights, cameras and controllers, each list in
// the order of the text. It lives only until the binary cache is written from it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/path.h"
#include "scene/controllers.h"
#include "scene/scene_camera.h"
#include "scene/scene_light.h"
#include "scene/scene_math.h"

class Stream;

// One vertex as the cache stores it (before quantisation).
struct SourceVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;  // 0xAARRGGBB
    float u, v;
};

// Longest shader name an element holds, terminator included (as ShaderManager::GetName gives).
constexpr size_t kMaxShaderName = kMaxPath;

// The part of a mesh drawn with one material.
struct MeshElement {
    std::vector<SourceVertex> vertices;
    // Three per triangle, element-local (0 is the element's first vertex).
    std::vector<uint16_t> indices;
    int32_t shaderIndex = -1;
    // Empty when the faces name no material: the cache reader then draws with "NULL".
    char shaderName[kMaxShaderName] = {};

    uint32_t VertexCount() const { return static_cast<uint32_t>(vertices.size()); }
    uint32_t IndexCount() const { return static_cast<uint32_t>(indices.size()); }
};

struct MeshSource {
    std::vector<MeshElement> elements;  // sorted by material ID
    std::string name;                   // as written in the text
};

// One MESH of the text that has faces.
struct MeshEntry {
    MeshSource source;
    PosRot posRot;
    PosRot pivot;
    int32_t parentId = 0;  // as written; 0 means none
    int32_t parent = -1;   // list position of the parent mesh, -1 for none
};

// Exporter IDs (any 32-bit value) to list positions; a repeated ID maps to its last item.
class IdMap {
public:
    void Set(int32_t id, int32_t position) { positions_[id] = position; }
    // The position of id, or -1 when no item has it.
    int32_t Find(int32_t id) const {
        const auto found = positions_.find(id);
        return found == positions_.end() ? -1 : found->second;
    }
    // As Find, but an unknown ID falls back to the list's first item; -1 only for an empty list.
    int32_t Resolve(int32_t id, size_t listSize) const {
        const int32_t position = Find(id);
        if (position != -1) return position;
        return listSize > 0 ? 0 : -1;
    }

private:
    std::unordered_map<int32_t, int32_t> positions_;
};

struct OwnedPosRotController {
    std::unique_ptr<PosRotController> controller;
    int32_t ownerId = 0;
};

struct OwnedFloatController {
    std::unique_ptr<FloatController> controller;
    int32_t ownerId = 0;
};

// Frame rate of the controllers when the text gives none.
constexpr int32_t kDefaultFrameRate = 30;

// What the caller needs of a scene text beyond its format.
struct SceneTextOptions {
    // A scene drawn through its own camera must have one; a font's glyphs are seen through the
    // camera of the scene that carries the text, so a font scene needs none.
    bool needsCamera = true;
};

struct SceneBuild {
    int32_t frameRate = kDefaultFrameRate;  // samples per second of every controller
    float ambient[3] = {0.0f, 0.0f, 0.0f};  // given to every light

    std::vector<std::string> textures;  // base names of the texture files
    IdMap textureIds;
    std::vector<int32_t> materials;  // shader index of each material, -1 when none could be made
    IdMap materialIds;
    std::vector<MeshEntry> meshes;
    IdMap meshIds;
    std::vector<SceneLight> lights;
    IdMap lightIds;
    std::vector<SceneCamera> cameras;
    IdMap cameraIds;
    std::vector<OwnedPosRotController> posRotControllers;
    std::vector<OwnedFloatController> floatControllers;

    // Reads the scene text at path into this (empty) build: 0, or -1 after showing the message
    // of the first step that failed. Nothing is written anywhere.
    int ReadText(const char* path, SceneTextOptions options = {});

    // Reads the scene text at path and writes its binary cache into stream: 0, or -1 after the
    // failing step's message (nothing is then written to the stream).
    static int LoadText(const char* path, Stream* stream, SceneTextOptions options = {});

    // Runs only the texture and material steps of the reader on the scene text at path, so that
    // a scene read from its cache finds the same material shaders as the run that wrote the
    // cache (their names alone would resolve to one-pass textured shaders). Only the SCENE's
    // TEXTURE and MATERIAL tags become nodes (the rest of the text is checked, not built), and
    // no message is shown: 0, or -1 when the text cannot be read or those steps fail (shaders
    // made before the failure stay). Each call takes one more reference on every shader.
    static int LoadMaterials(const char* path);
};
