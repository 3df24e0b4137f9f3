/*
 * Flattens a finished scene build into the binary cache. Write gathers the version, meshes,
 * lights, cameras and controllers in one CacheWriter and hands the bytes to the stream only at the
 * end. Those lists go out with a count first and their items in build order, so parents and owners
 * can be stored as plain list positions. No tags or offsets separate the fields: the reader relies
 * on the exact order used here, so both sides must change together.
 */
#include <cstring>

#include "platform/base/error_box.h"
#include "scene/cache_bytes.h"
#include "scene/cache_layout.h"
#include "scene/cache_quantize.h"
#include "scene/scene_build.h"
#include "scene/scene_cache.h"

namespace {

// Seven floats, 28 bytes, with w leading the rotation; LoadPosRot depends on this order.
void WritePosRot(CacheWriter& out, const PosRot& p) {
    out.F32(p.position.x);
    out.F32(p.position.y);
    out.F32(p.position.z);
    out.F32(p.rotation.w);
    out.F32(p.rotation.x);
    out.F32(p.rotation.y);
    out.F32(p.rotation.z);
}

// Bounds of three consecutive coordinates of every vertex, starting from the file's start values.
void PositionBounds(const std::vector<SourceVertex>& vertices, float min[3], float max[3]) {
    // An element without vertices keeps these start values, and they are written as its bounds.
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

// Only warns: the element is written all the same. 60000 indices (20000 faces) pass quietly, while
// 60003 bring up the message with 20001.
void WarnOversized(const MeshElement& element, const std::string& meshName) {
    if (element.VertexCount() > SceneCache::kMaxElementVertices) {
        ErrorBox(SceneCache::kTooManyVerticesMessage, meshName.c_str());
    }
    if (element.IndexCount() > SceneCache::kMaxElementIndices) {
        ErrorBox(SceneCache::kTooManyFacesMessage, meshName.c_str(), static_cast<int>(element.IndexCount() / 3));
    }
}

// Stores each attribute as a run over all vertices: positions, normals, colours, then texture
// coordinates. A vertex takes 6 + 3 + 4 + 4 = 17 bytes, against 36 in SourceVertex.
void WriteElement(CacheWriter& out, const MeshElement& element) {
    const std::vector<SourceVertex>& vertices = element.vertices;
    const uint32_t v = element.VertexCount();
    const uint32_t n = element.IndexCount();
    // No flag for the index width is written; it follows from the vertex count alone, so the
    // reader has to apply the same limit.
    const bool byteIndices = v < kByteIndexVertexLimit;
    // Bounded by the array, so a name that fills it without a terminator is not read past its end.
    const size_t nameLength = strnlen(element.shaderName, sizeof element.shaderName);
    // Sets room aside once for the whole element. The fixed fields below come to 52 bytes: 8 for
    // the counts, 24 and 16 for the bounds, 4 for the name length.
    out.Reserve(kElementMinBytes + static_cast<size_t>(v) * kVertexRecordBytes + nameLength +
                static_cast<size_t>(n) * (byteIndices ? 1 : 2));
    out.U32(v);
    out.U32(n);

    float min[3], max[3];
    PositionBounds(vertices, min, max);
    // Bounds go ahead of the values, which mean nothing without them: each 16-bit number is a
    // place between the minimum and maximum of its own axis.
    for (int a = 0; a < 3; ++a) out.F32(min[a]);
    for (int a = 0; a < 3; ++a) out.F32(max[a]);
    for (const SourceVertex& s : vertices) {
        out.U16(Quantize16(s.x, min[0], max[0]));
        out.U16(Quantize16(s.y, min[1], max[1]));
        out.U16(Quantize16(s.z, min[2], max[2]));
    }
    for (const SourceVertex& s : vertices) {
        // Normal components are quantised without bounds, so none are stored for them.
        out.U8(QuantizeNormal8(s.nx));
        out.U8(QuantizeNormal8(s.ny));
        out.U8(QuantizeNormal8(s.nz));
    }
    for (const SourceVertex& s : vertices) out.U32(s.diffuse);

    float uvMin[2], uvMax[2];
    UvBounds(vertices, uvMin, uvMax);
    out.F32(uvMin[0]);
    out.F32(uvMin[1]);
    out.F32(uvMax[0]);
    out.F32(uvMax[1]);
    for (const SourceVertex& s : vertices) {
        out.U16(Quantize16(s.u, uvMin[0], uvMax[0]));
        out.U16(Quantize16(s.v, uvMin[1], uvMax[1]));
    }

    out.U32(static_cast<uint32_t>(nameLength));
    out.Bytes(element.shaderName, nameLength);
    if (byteIndices) {
        // Indices are element-local and so lie below the vertex count, which is under the byte
        // limit in this branch; the cast drops nothing.
        for (uint16_t i : element.indices) out.U8(static_cast<uint8_t>(i));
    } else {
        for (uint16_t i : element.indices) out.U16(i);
    }
}

// The name keeps the case of the text, as the reader does the folding. The parent goes out as a
// list position rather than an exporter ID, with -1 for none.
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

void WriteColor(CacheWriter& out, const D3DCOLORVALUE& c) {
    out.F32(c.r);
    out.F32(c.g);
    out.F32(c.b);
    out.F32(c.a);
}

void WriteVector(CacheWriter& out, const D3DVECTOR& v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}

// Field by field in Direct3D 8's order: 104 bytes.
void WriteLight(CacheWriter& out, const D3DLIGHT8& light) {
    out.U32(static_cast<uint32_t>(light.Type));
    WriteColor(out, light.Diffuse);
    WriteColor(out, light.Specular);
    WriteColor(out, light.Ambient);
    WriteVector(out, light.Position);
    WriteVector(out, light.Direction);
    out.F32(light.Range);
    out.F32(light.Falloff);
    out.F32(light.Attenuation0);
    out.F32(light.Attenuation1);
    out.F32(light.Attenuation2);
    out.F32(light.Theta);
    out.F32(light.Phi);
}

void WriteCamera(CacheWriter& out, const SceneCamera& camera) {
    WritePosRot(out, PosRot{camera.position, camera.rotation});
    out.F32(camera.fov);
    out.F32(camera.nearZ);
    out.F32(camera.farZ);
    // Zero-terminated, the rest of the field zeroed so equal scenes give equal files.
    char name[kCameraNameBytes] = {};
    // Copies at most one byte less than the field holds, so a longer name is cut and the last byte
    // stays zero.
    memcpy(name, camera.name, strnlen(camera.name, kCameraNameBytes - 1));
    out.Bytes(name, sizeof name);
}

// The last kind holding the ID wins: meshes, then cameras, then lights.
CacheOwner PosRotOwner(const SceneBuild& build, int32_t ownerId) {
    CacheOwner owner;
    const int32_t mesh = build.meshIds.Find(ownerId);
    if (mesh != -1) owner = {kOwnerMesh, mesh};
    const int32_t camera = build.cameraIds.Find(ownerId);
    if (camera != -1) owner = {kOwnerCamera, camera};
    const int32_t light = build.lightIds.Find(ownerId);
    if (light != -1) owner = {kOwnerLight, light};
    return owner;
}

// A float controller can only belong to a camera. For any other ID the index is -1, which the
// reader skips, leaving the controller without an owner.
CacheOwner FloatOwner(const SceneBuild& build, int32_t ownerId) {
    const int32_t camera = build.cameraIds.Find(ownerId);
    if (camera != -1) return {kOwnerCamera, camera};
    return {kOwnerMesh, -1};
}

void WriteOwner(CacheWriter& out, CacheOwner owner) {
    out.I32(owner.type);
    out.I32(owner.index);
}

// Each kind is written as a count, the controllers with their samples, then the owners as a
// separate run without a count. Owner i belongs to controller i, so both loops must walk the list
// in the same order.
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
        // Written as an integer, unlike the float rate of the pose controllers; ReadControllers
        // loads each in its own way.
        out.I32(c.frameRate);
        for (float sample : c.samples) out.F32(sample);
    }
    for (const OwnedFloatController& owned : build.floatControllers) WriteOwner(out, FloatOwner(build, owned.ownerId));
}

}  // namespace

namespace SceneCache {

int Write(const SceneBuild& build, Stream* stream) {
    CacheWriter out;
    // Comes first so that a reader can turn away another layout before touching the rest. A change
    // to the order or size of any field needs a new version number.
    out.I32(kCacheVersion);
    out.U32(static_cast<uint32_t>(build.meshes.size()));
    for (const MeshEntry& entry : build.meshes) WriteMesh(out, entry);
    out.U32(static_cast<uint32_t>(build.lights.size()));
    for (const SceneLight& light : build.lights) WriteLight(out, light.light);
    out.U32(static_cast<uint32_t>(build.cameras.size()));
    for (const SceneCamera& camera : build.cameras) WriteCamera(out, camera);
    WriteControllers(out, build);
    // The first point at which the stream is touched, so its failure is the only one Write can
    // return.
    return out.WriteTo(stream);
}

}  // namespace SceneCache
