#pragma once
// A model as an outside modelling format describes it, in the importing library's own terms
// and conventions (right-handed, column vectors, +Y up as the library hands it over), with no
// engine convention applied: the import gathers it in a child process and sends it as bytes
// (model_bytes.h); the conversion to a scene text works on this record alone.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/vec3.h"

struct ModelQuat {
    float w, x, y, z;
};

// 4 x 4, row by row, for column vectors: a point p maps to M p, the translation is the last
// column (m[3], m[7], m[11]).
struct ModelMatrix {
    float m[16];
};

struct ModelNode {
    std::string name;
    int32_t parent = -1;  // an earlier node, or -1 for the root
    ModelMatrix transform{};  // relative to the parent
    std::vector<uint32_t> meshes;
};

struct ModelMesh {
    std::string name;
    uint32_t material = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // empty, or one per position
    std::vector<float> uvs;          // empty, or u, v per position (v upwards, as the library gives it)
    std::vector<uint32_t> triangles;  // three position indices per triangle, front faces counter-clockwise
    uint32_t droppedPrimitives = 0;   // points and lines, which a scene cannot draw
    uint8_t hasColors = 0;
    uint8_t hasBones = 0;
    uint8_t hasMorphs = 0;
};

inline constexpr int32_t kNoModelTexture = -1;

struct ModelMaterial {
    std::string name;
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t hasDiffuse = 0;
    int32_t diffuseTexture = kNoModelTexture;     // index into Model::textures
    int32_t reflectionTexture = kNoModelTexture;  // index into Model::textures
    uint32_t otherTextures = 0;  // normal, specular, emissive... maps a scene cannot use
};

// A texture as the model names it, with the bytes of its file (or of the picture embedded in
// the model); empty bytes when the file could not be found or lies outside the model's folder
// (outside set). width and height are non-zero only for an embedded uncompressed picture, whose
// bytes are then width x height BGRA texels.
struct ModelTexture {
    std::string path;
    std::string hint;  // the file extension, or the library's format hint for embedded data
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t outside = 0;
    std::vector<uint8_t> bytes;
};

struct ModelCamera {
    std::string name;  // the node it hangs from
    Vec3 position{0, 0, 0};
    Vec3 lookAt{0, 0, -1};
    Vec3 up{0, 1, 0};
    // The whole horizontal angle, radians: what the library's glTF and COLLADA readers give,
    // whatever its header says about half angles.
    float horizontalFov = 0.785398f;
    float aspect = 0.0f;              // width / height, 0 when unknown
    float nearClip = 0.1f;
    float farClip = 1000.0f;
};

enum class ModelLightType : uint32_t { kPoint = 0, kDirectional = 1, kSpot = 2, kAmbient = 3, kArea = 4, kOther = 5 };

struct ModelLight {
    std::string name;  // the node it hangs from
    ModelLightType type = ModelLightType::kPoint;
    Vec3 position{0, 0, 0};
    Vec3 direction{0, 0, -1};
    float color[3] = {1.0f, 1.0f, 1.0f};
    uint8_t hasFalloff = 0;  // linear or quadratic attenuation
};

struct ModelVecKey {
    double time;
    Vec3 value;
};

struct ModelQuatKey {
    double time;
    ModelQuat value;
};

struct ModelChannel {
    std::string node;
    std::vector<ModelVecKey> positions;
    std::vector<ModelQuatKey> rotations;
    std::vector<ModelVecKey> scalings;
};

struct ModelAnimation {
    std::string name;
    double ticksPerSecond = 0.0;  // 0 when the format does not say
    double duration = 0.0;        // ticks
    std::vector<ModelChannel> channels;
    uint32_t meshChannels = 0;  // vertex and morph animation, which a scene cannot carry
};

struct Model {
    std::vector<ModelNode> nodes;  // parents before their children; node 0 is the root
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelTexture> textures;
    std::vector<ModelCamera> cameras;
    std::vector<ModelLight> lights;
    std::vector<ModelAnimation> animations;
    // Files the library asked for (buffers, material files) that lie outside the model's
    // folder and were not read, as it named them.
    std::vector<std::string> refusedFiles;
};
