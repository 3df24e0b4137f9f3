#pragma once
// The conversion of an imported model (platform/model/model.h, in the importing library's
// right-handed, +Y-up terms) into a scene text the engine reads, with the texture files it
// names. Plain computation on the model record: no file is read or written here.
//
// Conventions of the result: the engine's left-handed world with +Z up and the front of the
// model facing +Y (the model's +Y up becomes +Z, its +Z towards the viewer becomes +Y, a swap
// that changes handedness without mirroring the picture); front faces wound so that
// cross(P2 - P0, P1 - P0) points out of them; scaling baked into each mesh's vertices, meshes
// kept in their hierarchy with rigid local transforms; cameras and directional lights stored
// with the engine's quarter turn taken off; texture v as the model gives it (the cache mirrors it).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/model/model.h"

namespace SceneImport {

// Samples per second of the controllers the import writes.
inline constexpr int kFrameRate = 30;
// An element may hold at most 60,000 indices (and so never passes 65,535 vertices): a mesh with
// more triangles of one material than this is split into several meshes.
inline constexpr uint32_t kMaxElementTriangles = 20000;
// Longest animation the import resamples; longer ones are cut (and the summary says so).
inline constexpr double kMaxAnimationSeconds = 600.0;
// The name of the camera made for a model that has none.
inline constexpr char kDefaultCameraName[] = "DEFAULT";
// Horizontal field of view of that camera, in degrees.
inline constexpr float kDefaultCameraFov = 60.0f;

struct Options {
    std::string modelName;  // prefixes material and texture names, which are global in a demo
};

struct TextureFile {
    std::string fileName;  // to be written into the demo's data/textures/
    std::vector<uint8_t> bytes;
};

struct Summary {
    uint32_t meshes = 0;
    uint32_t triangles = 0;
    uint32_t materials = 0;
    uint32_t textures = 0;
    uint32_t cameras = 0;
    uint32_t lights = 0;
    uint32_t controllers = 0;
    uint32_t animations = 0;
    bool defaultCamera = false;
    std::vector<std::string> warnings;  // things done differently from the model, and why
    std::vector<std::string> dropped;   // things the scene cannot carry, and why
    std::vector<std::string> refused;   // files the model names outside its folder, not read
};

struct Result {
    std::string text;
    std::vector<TextureFile> textures;
    Summary summary;
};

// 0 and the result, or -1 with a one-line reason for a model record that does not hang
// together (indices out of range, a node before its parent, numbers that are not finite).
int Convert(const Model& model, const Options& options, Result* result, std::string* why);

// The summary as lines for the author to read.
std::string DescribeSummary(const Summary& summary);

}  // namespace SceneImport
