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
#include <functional>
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
// The lights made for a model that has none: a key light from above left of the first camera
// and a fill from below right, both directional (so they light a model of any size alike),
// with each light's ambient; a face turned straight to the camera comes out near full colour
// (the engine adds the ambient of both lights), a face turned away from both still shows.
inline constexpr float kDefaultKeyLight = 0.7f;
inline constexpr float kDefaultFillLight = 0.3f;
inline constexpr float kDefaultAmbient = 0.1f;

struct TextureFile {
    std::string fileName;  // to be written into the demo's data/textures/
    std::vector<uint8_t> bytes;
};

struct Options {
    // The output scene's name: it prefixes material and texture names, which every scene of a
    // demo shares, so that two scenes never write the same ones.
    std::string sceneName;
    // A model without lights gets a key and a fill light from its first camera's side, with
    // some ambient; without them it is drawn unlit, as flat silhouettes.
    bool defaultLights = true;
    // Whether a texture name (the file name without its extension) already belongs to a file
    // of the demo that this scene did not write; the texture then takes the next free name.
    // Empty: every name is free.
    std::function<bool(const std::string& name, const TextureFile& file)> textureNameTaken;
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
    bool defaultLights = false;  // the key and fill lights were added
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
