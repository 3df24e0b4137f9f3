#pragma once
// The scene cache file as records over the bytes it was read from. Parsing checks the whole
// file (every count against the bytes left, every index against its element) before a scene is
// built from it, so a bad file is refused before anything is allocated or acquired for it.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kCacheVersion = 6;

// Sizes of the fixed parts of the records, in bytes.
constexpr size_t kLightRecordBytes = 104;
constexpr size_t kCameraNameBytes = 256;
constexpr size_t kCameraRecordBytes = 12 + 16 + 12 + kCameraNameBytes;
constexpr size_t kPosRotFloats = 7;
constexpr size_t kPosRotSampleBytes = kPosRotFloats * 4;
constexpr size_t kOwnerRecordBytes = 8;
// Per vertex: 3 u16 positions, 3 u8 normals, a colour, 2 u16 texture coordinates.
constexpr size_t kVertexRecordBytes = 6 + 3 + 4 + 4;
// An element with no vertices, indices or shader name: counts, both bound pairs, name length.
constexpr size_t kElementMinBytes = 8 + 24 + 16 + 4;
// A mesh with an empty name: name length, element count, one element, two PosRots, parent.
constexpr size_t kMeshMinBytes = 4 + 4 + kElementMinBytes + 2 * kPosRotSampleBytes + 4;
constexpr size_t kControllerMinBytes = 8;

// Elements of fewer vertices than this store one byte per index, the others two.
constexpr uint32_t kByteIndexVertexLimit = 256;

// Owner record types.
constexpr int32_t kOwnerMesh = 0;
constexpr int32_t kOwnerLight = 1;
constexpr int32_t kOwnerCamera = 2;

struct CacheElementView {
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    const uint8_t* positions = nullptr;  // vertexCount x 3 u16
    const uint8_t* normals = nullptr;    // vertexCount x 3 u8
    const uint8_t* colors = nullptr;     // vertexCount x u32
    float uvMin[2] = {};
    float uvMax[2] = {};
    const uint8_t* uvs = nullptr;        // vertexCount x 2 u16
    const char* shaderName = nullptr;
    uint32_t shaderNameLength = 0;
    const uint8_t* indices = nullptr;    // indexCount x u8 or u16, each below vertexCount
};

struct CacheMeshView {
    const char* name = nullptr;
    uint32_t nameLength = 0;
    std::vector<CacheElementView> elements;
    float posRot[kPosRotFloats] = {};
    float pivot[kPosRotFloats] = {};
    int32_t parent = -1;
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
};

struct CacheControllerView {
    uint32_t sampleCount = 0;
    const uint8_t* frameRate = nullptr;  // a float for position-rotation, an int for float controllers
    const uint8_t* samples = nullptr;
};

struct CacheOwner {
    int32_t type = kOwnerMesh;
    int32_t index = -1;
};

struct CacheFileView {
    int32_t version = 0;
    std::vector<CacheMeshView> meshes;
    uint32_t lightCount = 0;
    const uint8_t* lights = nullptr;   // lightCount x 104 bytes
    uint32_t cameraCount = 0;
    const uint8_t* cameras = nullptr;  // cameraCount x camera records
    std::vector<CacheControllerView> posRotControllers;
    std::vector<CacheOwner> posRotOwners;
    std::vector<CacheControllerView> floatControllers;
    std::vector<CacheOwner> floatOwners;
};

enum class CacheParseResult { Ok, WrongVersion, Corrupt };

// Parses the bytes of a cache file. On Corrupt, *failure names what was wrong. The view points
// into `data`, which must outlive it.
CacheParseResult ParseCacheFile(const uint8_t* data, size_t size, CacheFileView* file, const char** failure);

// Index `i` of an element, one or two bytes wide as its vertex count says.
inline uint32_t ElementIndex(const CacheElementView& e, uint32_t i) {
    return e.vertexCount < kByteIndexVertexLimit ? e.indices[i]
                                                 : static_cast<uint32_t>(e.indices[2 * i] | (e.indices[2 * i + 1] << 8));
}
