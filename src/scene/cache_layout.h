#pragma once
// The scene cache file as records over the bytes it was read from. Parsing checks the whole
// file (every count against the bytes left, every index against its element) before a scene is
// built from it, so a bad file is refused before anything is allocated or acquired for it.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kCacheVersion = 6;

// Field sizes: every number is a little-endian 32-bit word unless named otherwise.
constexpr size_t kWordBytes = 4;
constexpr size_t kColorBytes = 4 * kWordBytes;   // r, g, b, a
constexpr size_t kVectorBytes = 3 * kWordBytes;  // x, y, z

// A position-rotation: position x, y, z, then the rotation w, x, y, z (a mesh's pose and pivot,
// a camera's pose, a controller's sample).
constexpr size_t kPosRotFloats = 7;
constexpr size_t kPosRotPosition = 0;
constexpr size_t kPosRotRotation = kPosRotPosition + kVectorBytes;
constexpr size_t kPosRotSampleBytes = kPosRotFloats * kWordBytes;
static_assert(kPosRotRotation + 4 * kWordBytes == kPosRotSampleBytes);

// A light record: Direct3D 8's light, field by field, at these offsets.
constexpr size_t kLightType = 0;  // u32
constexpr size_t kLightDiffuse = kLightType + kWordBytes;
constexpr size_t kLightSpecular = kLightDiffuse + kColorBytes;
constexpr size_t kLightAmbient = kLightSpecular + kColorBytes;
constexpr size_t kLightPosition = kLightAmbient + kColorBytes;
constexpr size_t kLightDirection = kLightPosition + kVectorBytes;
constexpr size_t kLightRange = kLightDirection + kVectorBytes;
constexpr size_t kLightFalloff = kLightRange + kWordBytes;
constexpr size_t kLightAttenuation0 = kLightFalloff + kWordBytes;
constexpr size_t kLightAttenuation1 = kLightAttenuation0 + kWordBytes;
constexpr size_t kLightAttenuation2 = kLightAttenuation1 + kWordBytes;
constexpr size_t kLightTheta = kLightAttenuation2 + kWordBytes;
constexpr size_t kLightPhi = kLightTheta + kWordBytes;
constexpr size_t kLightRecordBytes = kLightPhi + kWordBytes;
static_assert(kLightDiffuse == 4 && kLightPosition == 52 && kLightPhi == 100 && kLightRecordBytes == 104,
              "stored caches hold Direct3D 8's 104-byte light");

// A camera record: its pose, field of view, near and far planes, then a zero-padded name.
constexpr size_t kCameraNameBytes = 256;
constexpr size_t kCameraPosRot = 0;
constexpr size_t kCameraFov = kCameraPosRot + kPosRotSampleBytes;
constexpr size_t kCameraNear = kCameraFov + kWordBytes;
constexpr size_t kCameraFar = kCameraNear + kWordBytes;
constexpr size_t kCameraName = kCameraFar + kWordBytes;
constexpr size_t kCameraRecordBytes = kCameraName + kCameraNameBytes;
static_assert(kCameraName == 40 && kCameraRecordBytes == 296, "stored caches hold 296-byte cameras");

// An owner record: type (kOwnerMesh...), then the index in that type's list.
constexpr size_t kOwnerType = 0;
constexpr size_t kOwnerIndex = kOwnerType + kWordBytes;
constexpr size_t kOwnerRecordBytes = kOwnerIndex + kWordBytes;

// An element stores its vertices field by field, one array per field: 3 u16 positions, 3 u8
// normals, a u32 colour, 2 u16 texture coordinates.
constexpr size_t kVertexPositionBytes = 3 * 2;
constexpr size_t kVertexNormalBytes = 3;
constexpr size_t kVertexColorBytes = 4;
constexpr size_t kVertexUvBytes = 2 * 2;
constexpr size_t kVertexRecordBytes = kVertexPositionBytes + kVertexNormalBytes + kVertexColorBytes + kVertexUvBytes;
// An element with no vertices, indices or shader name: counts, both bound pairs, name length.
constexpr size_t kElementMinBytes = 2 * kWordBytes + 2 * kVectorBytes + 4 * kWordBytes + kWordBytes;
static_assert(kVertexRecordBytes == 17 && kElementMinBytes == 52);
// A mesh with an empty name: name length, element count, one element, two PosRots, parent.
constexpr size_t kMeshMinBytes = kWordBytes + kWordBytes + kElementMinBytes + 2 * kPosRotSampleBytes + kWordBytes;
// A controller with no samples: sample count, frame rate.
constexpr size_t kControllerMinBytes = 2 * kWordBytes;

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
    const uint8_t* lights = nullptr;   // lightCount x kLightRecordBytes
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
