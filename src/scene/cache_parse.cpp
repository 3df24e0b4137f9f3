/*
 * Reads a cache file front to back through one CacheReader and fills a CacheFileView whose
 * pointers lead into the file's bytes. ParseCacheFile checks the version, then ParseBody takes
 * meshes, lights, cameras and the two controller lists; each step starts where the one before
 * stopped, so the order of reads is the file format. Counts are held against the bytes left before
 * a vector is sized or a product formed from them. The first failure ends the parse, and its
 * reason travels back up with the false returns.
 */
#include "scene/cache_bytes.h"
#include "scene/cache_layout.h"

namespace {

// Each step gives false with the reason in *failure.
bool Fail(const char** failure, const char* reason) {
    *failure = reason;
    return false;
}

bool ReadFloats(CacheReader& in, float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!in.F32(&values[i])) return false;
    }
    return true;
}

// Tests the indices once so that later reads need not. An element without vertices passes only if
// it has no indices either, since no index is below 0.
bool IndicesInRange(const CacheElementView& e) {
    if (e.vertexCount < kByteIndexVertexLimit) {
        for (uint32_t i = 0; i < e.indexCount; ++i) {
            if (e.indices[i] >= e.vertexCount) return false;
        }
        return true;
    }
    for (uint32_t i = 0; i < e.indexCount; ++i) {
        if (LoadU16(e.indices + 2 * i) >= e.vertexCount) return false;
    }
    return true;
}

bool ParseElement(CacheReader& in, CacheElementView* e, const char** failure) {
    if (!in.U32(&e->vertexCount) || !in.U32(&e->indexCount)) return Fail(failure, "element counts cut short");
    if (!ReadFloats(in, e->boundsMin, 3) || !ReadFloats(in, e->boundsMax, 3)) {
        return Fail(failure, "element bounds cut short");
    }
    // Asks for all 17 bytes per vertex at once: 100 vertices need 1700 bytes left. This bounds v
    // before the products below but does not replace their null tests, because 16 bytes of texture
    // coordinate bounds sit between the colours and the uvs and also use up what is left.
    if (!in.CanHold(e->vertexCount, kVertexRecordBytes)) return Fail(failure, "vertex count larger than the file");
    const size_t v = e->vertexCount;
    e->positions = in.Take(v * kVertexPositionBytes);
    e->normals = in.Take(v * kVertexNormalBytes);
    e->colors = in.Take(v * kVertexColorBytes);
    if (!e->positions || !e->normals || !e->colors) return Fail(failure, "vertices cut short");
    if (!ReadFloats(in, e->uvMin, 2) || !ReadFloats(in, e->uvMax, 2)) {
        return Fail(failure, "texture coordinate bounds cut short");
    }
    e->uvs = in.Take(v * kVertexUvBytes);
    if (!e->uvs) return Fail(failure, "texture coordinates cut short");
    if (!in.U32(&e->shaderNameLength)) return Fail(failure, "shader name cut short");
    e->shaderName = reinterpret_cast<const char*>(in.Take(e->shaderNameLength));
    if (!e->shaderName) return Fail(failure, "shader name cut short");
    // The width follows the vertex count, not the largest index, and must match the choice made in
    // IndicesInRange, DecodeIndices and ElementIndex.
    const size_t indexBytes = e->vertexCount < kByteIndexVertexLimit ? 1 : 2;
    if (!in.CanHold(e->indexCount, indexBytes)) return Fail(failure, "index count larger than the file");
    e->indices = in.Take(e->indexCount * indexBytes);
    if (!e->indices) return Fail(failure, "indices cut short");
    if (!IndicesInRange(*e)) return Fail(failure, "an index past the element's vertices");
    return true;
}

bool ParseMesh(CacheReader& in, CacheMeshView* mesh, const char** failure) {
    if (!in.U32(&mesh->nameLength)) return Fail(failure, "mesh name cut short");
    mesh->name = reinterpret_cast<const char*>(in.Take(mesh->nameLength));
    if (!mesh->name) return Fail(failure, "mesh name cut short");
    uint32_t elementCount = 0;
    if (!in.U32(&elementCount)) return Fail(failure, "element count cut short");
    // The minimum mesh size that ParseBody tests with counts on at least one element.
    if (elementCount == 0) return Fail(failure, "a mesh without elements");
    if (!in.CanHold(elementCount, kElementMinBytes)) return Fail(failure, "element count larger than the file");
    mesh->elements.resize(elementCount);
    for (CacheElementView& e : mesh->elements) {
        if (!ParseElement(in, &e, failure)) return false;
        // The totals start at 0 in a fresh view, and 64 bits keep a sum of 32-bit counts from
        // wrapping. They are the array sizes DecodeMeshVertices needs.
        mesh->vertexTotal += e.vertexCount;
        mesh->indexTotal += e.indexCount;
    }
    if (!ReadFloats(in, mesh->posRot, kPosRotFloats) || !ReadFloats(in, mesh->pivot, kPosRotFloats) ||
        !in.I32(&mesh->parent)) {
        return Fail(failure, "mesh transform cut short");
    }
    return true;
}

// Reads one controller list and its owners: first the controllers with their samples, then as many
// owner records, so owner i goes with controller i. sampleBytes is 28 for position-rotation and 4
// for float controllers.
bool ParseControllers(CacheReader& in, size_t sampleBytes, std::vector<CacheControllerView>* controllers,
                      std::vector<CacheOwner>* owners, const char** failure) {
    uint32_t count = 0;
    if (!in.U32(&count)) return Fail(failure, "controller count cut short");
    // Each controller is followed later by its 8-byte owner record.
    if (!in.CanHold(count, kControllerMinBytes + kOwnerRecordBytes)) {
        return Fail(failure, "controller count larger than the file");
    }
    controllers->resize(count);
    for (CacheControllerView& c : *controllers) {
        if (!in.U32(&c.sampleCount)) return Fail(failure, "controller cut short");
        c.frameRate = in.Take(kWordBytes);
        if (!c.frameRate) return Fail(failure, "controller cut short");
        if (!in.CanHold(c.sampleCount, sampleBytes)) return Fail(failure, "sample count larger than the file");
        c.samples = in.Take(c.sampleCount * sampleBytes);
        if (!c.samples) return Fail(failure, "controller samples cut short");
    }
    owners->resize(count);
    for (CacheOwner& o : *owners) {
        const uint8_t* record = in.Take(kOwnerRecordBytes);
        if (!record) return Fail(failure, "controller owners cut short");
        o.type = static_cast<int32_t>(LoadU32(record + kOwnerType));
        o.index = static_cast<int32_t>(LoadU32(record + kOwnerIndex));
    }
    return true;
}

bool ParseBody(CacheReader& in, CacheFileView* file, const char** failure) {
    uint32_t meshCount = 0;
    if (!in.U32(&meshCount)) return Fail(failure, "mesh count cut short");
    // The smallest mesh takes 120 bytes, so 1200 bytes left allow at most 10, which keeps the
    // resize in proportion to the file.
    if (!in.CanHold(meshCount, kMeshMinBytes)) return Fail(failure, "mesh count larger than the file");
    file->meshes.resize(meshCount);
    for (CacheMeshView& mesh : file->meshes) {
        if (!ParseMesh(in, &mesh, failure)) return false;
    }
    if (!in.U32(&file->lightCount)) return Fail(failure, "light count cut short");
    if (!in.CanHold(file->lightCount, kLightRecordBytes)) return Fail(failure, "light count larger than the file");
    file->lights = in.Take(file->lightCount * kLightRecordBytes);
    if (!in.U32(&file->cameraCount)) return Fail(failure, "camera count cut short");
    if (!in.CanHold(file->cameraCount, kCameraRecordBytes)) return Fail(failure, "camera count larger than the file");
    file->cameras = in.Take(file->cameraCount * kCameraRecordBytes);
    if (!ParseControllers(in, kPosRotSampleBytes, &file->posRotControllers, &file->posRotOwners, failure)) {
        return false;
    }
    return ParseControllers(in, kWordBytes, &file->floatControllers, &file->floatOwners, failure);
}

}  // namespace

CacheParseResult ParseCacheFile(const uint8_t* data, size_t size, CacheFileView* file, const char** failure) {
    *file = CacheFileView();
    *failure = nullptr;
    CacheReader in(data, size);
    if (!in.I32(&file->version)) {
        *failure = "no version";
        return CacheParseResult::Corrupt;
    }
    // A mismatch returns before anything else is read: *file keeps the version found, and *failure
    // stays null because the file is not called corrupt.
    if (file->version != kCacheVersion) return CacheParseResult::WrongVersion;
    // A failed body can leave some lists filled and others not, so the whole view is emptied;
    // *failure keeps the reason.
    if (!ParseBody(in, file, failure)) {
        *file = CacheFileView();
        return CacheParseResult::Corrupt;
    }
    return CacheParseResult::Ok;
}
