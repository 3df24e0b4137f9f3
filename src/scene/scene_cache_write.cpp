/*
 * Writes a scene build as one binary cache: the version, then meshes, lights, cameras and
 * controllers, each list led by its count. The Store functions fill fixed-size records at given
 * offsets, while the Write functions append to a CacheWriter, which goes to the stream in a single
 * step at the end. The order of the writes is the file format, so a change here needs the same
 * change in the reading code and another kCacheVersion.
 */
#include <cstring>

#include "platform/base/error_box.h"
#include "scene/cache_bytes.h"
#include "scene/cache_layout.h"
#include "scene/cache_quantize.h"
#include "scene/scene_build.h"
#include "scene/scene_cache.h"

namespace {

// Fills 12 bytes at p; the caller provides the room.
void StoreVector(uint8_t* p, float x, float y, float z) {
    StoreF32(p, x);
    StoreF32(p + 4, y);
    StoreF32(p + 8, z);
}

void StoreColor(uint8_t* p, const D3DCOLORVALUE& c) {
    StoreF32(p, c.r);
    StoreF32(p + 4, c.g);
    StoreF32(p + 8, c.b);
    StoreF32(p + 12, c.a);
}

// The rotation goes out as w, x, y, z, the order in which LoadPosRotBytes takes it back.
void StorePosRot(uint8_t* p, const PosRot& pose) {
    StoreVector(p + kPosRotPosition, pose.position.x, pose.position.y, pose.position.z);
    uint8_t* rotation = p + kPosRotRotation;
    StoreF32(rotation, pose.rotation.w);
    StoreVector(rotation + 4, pose.rotation.x, pose.rotation.y, pose.rotation.z);
}

// The record is not zeroed beforehand, so StorePosRot has to fill all of it.
void WritePosRot(CacheWriter& out, const PosRot& pose) {
    uint8_t record[kPosRotSampleBytes];
    StorePosRot(record, pose);
    out.Bytes(record, sizeof record);
}

// Bounds of three consecutive coordinates of every vertex, starting from the file's start values.
void PositionBounds(const std::vector<SourceVertex>& vertices, float min[3], float max[3]) {
    // An element without vertices keeps these start values as its bounds, and they are written to
    // the file unchanged.
    for (int a = 0; a < 3; ++a) {
        min[a] = kBoundsMinStart;
        max[a] = kBoundsMaxStart;
    }
    for (const SourceVertex& v : vertices) {
        GrowBounds(v.x, &min[0], &max[0]);
        GrowBounds(v.y, &min[1], &max[1]);
        GrowBounds(v.z, &min[2], &max[2]);
    }
}

void UvBounds(const std::vector<SourceVertex>& vertices, float min[2], float max[2]) {
    min[0] = min[1] = kBoundsMinStart;
    max[0] = max[1] = kBoundsMaxStart;
    for (const SourceVertex& v : vertices) {
        GrowBounds(v.u, &min[0], &max[0]);
        GrowBounds(v.v, &min[1], &max[1]);
    }
}

// Warns without stopping: the element is still written after the message, and one element can
// raise both. Exactly 60000 indices pass quietly, while 60003 are reported as 20001 faces.
void WarnOversized(const MeshElement& element, const std::string& meshName) {
    if (element.VertexCount() > SceneCache::kMaxElementVertices) {
        ErrorBox(SceneCache::kTooManyVerticesMessage, meshName.c_str());
    }
    if (element.IndexCount() > SceneCache::kMaxElementIndices) {
        ErrorBox(SceneCache::kTooManyFacesMessage, meshName.c_str(), static_cast<int>(element.IndexCount() / 3));
    }
}

void WriteElement(CacheWriter& out, const MeshElement& element) {
    const std::vector<SourceVertex>& vertices = element.vertices;
    const uint32_t v = element.VertexCount();
    const uint32_t n = element.IndexCount();
    // The index width follows from the vertex count alone and no flag is stored, so the reader
    // must apply the same limit to the same count. Indices are element-local and therefore below
    // v, which is why a small element can use single bytes.
    const bool byteIndices = v < kByteIndexVertexLimit;
    // The search stops at the end of the array, so a name that fills it without a terminator is
    // not run past.
    const size_t nameLength = strnlen(element.shaderName, sizeof element.shaderName);
    // Asks for the room of the whole element at once. With 300 indices the last term is 300 bytes
    // for byte indices and 600 for 16-bit ones.
    out.Reserve(kElementMinBytes + static_cast<size_t>(v) * kVertexRecordBytes + nameLength +
                static_cast<size_t>(n) * (byteIndices ? 1 : 2));
    out.U32(v);
    out.U32(n);

    // The bounds come before the data they scale, three minima and then three maxima; without them
    // the 16-bit values cannot be turned back into positions.
    float min[3], max[3];
    PositionBounds(vertices, min, max);
    for (int a = 0; a < 3; ++a) out.F32(min[a]);
    for (int a = 0; a < 3; ++a) out.F32(max[a]);
    // Each attribute forms its own block over all vertices. Together they take 6 bytes of
    // position, 3 of normal, 4 of colour and 4 of texture coordinates, 17 per vertex against 36 in
    // SourceVertex.
    for (const SourceVertex& s : vertices) {
        out.U16(Quantize16(s.x, min[0], max[0]));
        out.U16(Quantize16(s.y, min[1], max[1]));
        out.U16(Quantize16(s.z, min[2], max[2]));
    }
    for (const SourceVertex& s : vertices) {
        out.U8(QuantizeNormal8(s.nx));
        out.U8(QuantizeNormal8(s.ny));
        out.U8(QuantizeNormal8(s.nz));
    }
    // Colours are kept exactly, with no quantisation.
    for (const SourceVertex& s : vertices) out.U32(s.diffuse);

    float uvMin[2], uvMax[2];
    // The bounds follow the data, so coordinates outside 0 to 1 survive. A wider range costs
    // precision: across 0 to 4 one step is about 4 / 65535, or 0.00006.
    UvBounds(vertices, uvMin, uvMax);
    out.F32(uvMin[0]);
    out.F32(uvMin[1]);
    out.F32(uvMax[0]);
    out.F32(uvMax[1]);
    for (const SourceVertex& s : vertices) {
        out.U16(Quantize16(s.u, uvMin[0], uvMax[0]));
        out.U16(Quantize16(s.v, uvMin[1], uvMax[1]));
    }

    // No terminator is stored. A length of 0 makes the reader take the null shader.
    out.U32(static_cast<uint32_t>(nameLength));
    out.Bytes(element.shaderName, nameLength);
    if (byteIndices) {
        for (uint16_t i : element.indices) out.U8(static_cast<uint8_t>(i));
    } else {
        for (uint16_t i : element.indices) out.U16(i);
    }
}

// The parent is written as a list position, with -1 for none, so the reader needs no exporter IDs.
// Meshes must therefore go out in the order of the build's list.
void WriteMesh(CacheWriter& out, const MeshEntry& entry) {
    const MeshSource& source = entry.source;
    out.U32(static_cast<uint32_t>(source.name.size()));
    out.Bytes(source.name.data(), source.name.size());
    out.U32(static_cast<uint32_t>(source.elements.size()));
    for (const MeshElement& element : source.elements) {
        WarnOversized(element, source.name);
        WriteElement(out, element);
    }
    WritePosRot(out, entry.posRot);
    WritePosRot(out, entry.pivot);
    out.I32(entry.parent);
}

// Counterpart of ReadLights, offset for offset. The record starts uninitialised, so a field added
// to the layout must be stored here too.
void WriteLight(CacheWriter& out, const D3DLIGHT8& light) {
    uint8_t record[kLightRecordBytes];
    StoreU32(record + kLightType, static_cast<uint32_t>(light.Type));
    StoreColor(record + kLightDiffuse, light.Diffuse);
    StoreColor(record + kLightSpecular, light.Specular);
    StoreColor(record + kLightAmbient, light.Ambient);
    StoreVector(record + kLightPosition, light.Position.x, light.Position.y, light.Position.z);
    StoreVector(record + kLightDirection, light.Direction.x, light.Direction.y, light.Direction.z);
    StoreF32(record + kLightRange, light.Range);
    StoreF32(record + kLightFalloff, light.Falloff);
    StoreF32(record + kLightAttenuation0, light.Attenuation0);
    StoreF32(record + kLightAttenuation1, light.Attenuation1);
    StoreF32(record + kLightAttenuation2, light.Attenuation2);
    StoreF32(record + kLightTheta, light.Theta);
    StoreF32(record + kLightPhi, light.Phi);
    out.Bytes(record, sizeof record);
}

void WriteCamera(CacheWriter& out, const SceneCamera& camera) {
    // Zero-terminated, the rest of the name zeroed so equal scenes give equal files.
    uint8_t record[kCameraRecordBytes] = {};
    StorePosRot(record + kCameraPosRot, PosRot{camera.position, camera.rotation});
    StoreF32(record + kCameraFov, camera.fov);
    StoreF32(record + kCameraNear, camera.nearZ);
    StoreF32(record + kCameraFar, camera.farZ);
    // At most kCameraNameBytes - 1 characters are copied, so the last byte keeps its zero even for
    // a name that fills the field.
    memcpy(record + kCameraName, camera.name, strnlen(camera.name, kCameraNameBytes - 1));
    out.Bytes(record, sizeof record);
}

// The last kind holding the ID wins: meshes, then cameras, then lights.
CacheOwner PosRotOwner(const SceneBuild& build, int32_t ownerId) {
    // Each later match overwrites the earlier one. An ID held by mesh 2 and light 0 gives light 0.
    // If no list has the ID, the owner stays as CacheOwner initialises it.
    CacheOwner owner;
    const int32_t mesh = build.meshIds.Find(ownerId);
    if (mesh != -1) owner = {kOwnerMesh, mesh};
    const int32_t camera = build.cameraIds.Find(ownerId);
    if (camera != -1) owner = {kOwnerCamera, camera};
    const int32_t light = build.lightIds.Find(ownerId);
    if (light != -1) owner = {kOwnerLight, light};
    return owner;
}

// Only a camera can own a float controller. Any other ID gives index -1, which the reader leaves
// unattached.
CacheOwner FloatOwner(const SceneBuild& build, int32_t ownerId) {
    const int32_t camera = build.cameraIds.Find(ownerId);
    if (camera != -1) return {kOwnerCamera, camera};
    return {kOwnerMesh, -1};
}

// The cast keeps the bits of a negative index: -1 is stored as 0xFFFFFFFF.
void WriteOwner(CacheWriter& out, CacheOwner owner) {
    uint8_t record[kOwnerRecordBytes];
    StoreU32(record + kOwnerType, static_cast<uint32_t>(owner.type));
    StoreU32(record + kOwnerIndex, static_cast<uint32_t>(owner.index));
    out.Bytes(record, sizeof record);
}

// For each kind, all controllers come first and then all owners in the same order, since the
// reader pairs them by position. Every entry must hold a controller, as the pointers are followed
// without a test.
void WriteControllers(CacheWriter& out, const SceneBuild& build) {
    out.U32(static_cast<uint32_t>(build.posRotControllers.size()));
    for (const OwnedPosRotController& owned : build.posRotControllers) {
        const PosRotController& c = *owned.controller;
        out.U32(c.SampleCount());
        out.F32(c.frameRate);
        for (const PosRot& sample : c.samples) WritePosRot(out, sample);
    }
    for (const OwnedPosRotController& owned : build.posRotControllers) WriteOwner(out, PosRotOwner(build, owned.ownerId));

    out.U32(static_cast<uint32_t>(build.floatControllers.size()));
    for (const OwnedFloatController& owned : build.floatControllers) {
        const FloatController& c = *owned.controller;
        out.U32(c.SampleCount());
        // An integer here, but a float for the pose controllers above; the reader depends on the
        // difference.
        out.I32(c.frameRate);
        for (float sample : c.samples) out.F32(sample);
    }
    for (const OwnedFloatController& owned : build.floatControllers) WriteOwner(out, FloatOwner(build, owned.ownerId));
}

}  // namespace

namespace SceneCache {

// Nothing reaches the stream until the whole scene has been laid out, and the result is that of
// the final write alone.
int Write(const SceneBuild& build, Stream* stream) {
    CacheWriter out;
    out.I32(kCacheVersion);
    out.U32(static_cast<uint32_t>(build.meshes.size()));
    for (const MeshEntry& entry : build.meshes) WriteMesh(out, entry);
    out.U32(static_cast<uint32_t>(build.lights.size()));
    // Only the Direct3D record of a light is saved; its animation travels with the controllers.
    for (const SceneLight& light : build.lights) WriteLight(out, light.light);
    out.U32(static_cast<uint32_t>(build.cameras.size()));
    for (const SceneCamera& camera : build.cameras) WriteCamera(out, camera);
    WriteControllers(out, build);
    return out.WriteTo(stream);
}

}  // namespace SceneCache
