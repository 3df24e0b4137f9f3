/*
 * Turns a parsed mesh view into vertices and indices ready to draw, and can copy them into
 * Direct3D 8 buffers. DecodeMeshVertices walks the elements and moves both output pointers on
 * after each, while a running radius passes through DecodeElement. Counts and index ranges are not
 * tested here; that is left to ParseCacheFile. CreateStaticBuffers works on decoded arrays, so
 * decoding comes first.
 */
#include "scene/cache_geometry.h"

#include <cmath>
#include <cstring>

#include "scene/cache_bytes.h"
#include "scene/cache_quantize.h"
#include "scene/scene_cache.h"

namespace {

// Takes the largest distance found so far and returns it grown by this element, so one maximum
// spans the whole mesh.
float DecodeElement(const CacheElementView& e, StandardVertex* out, float radius) {
    const uint8_t* position = e.positions;
    const uint8_t* normal = e.normals;
    const uint8_t* color = e.colors;
    const uint8_t* uv = e.uvs;
    for (uint32_t i = 0; i < e.vertexCount; ++i, position += kVertexPositionBytes, normal += kVertexNormalBytes,
                                     color += kVertexColorBytes, uv += kVertexUvBytes) {
        StandardVertex& v = out[i];
        // With bounds 0 to 10, a stored 0 gives 0, 65535 gives about 10 and 32768 gives about
        // 5.0001.
        v.x = DecodePosition16(LoadU16(position), e.boundsMin[0], e.boundsMax[0]);
        v.y = DecodePosition16(LoadU16(position + 2), e.boundsMin[1], e.boundsMax[1]);
        v.z = DecodePosition16(LoadU16(position + 4), e.boundsMin[2], e.boundsMax[2]);
        const float nx = DecodeNormal8(normal[0]);
        const float ny = DecodeNormal8(normal[1]);
        const float nz = DecodeNormal8(normal[2]);
        // Bytes rarely hold an exact unit vector, so the length is restored here. No component
        // decodes to 0 (127 gives about -1/255, 128 about 1/255), which keeps the divisor above
        // zero.
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        v.nx = nx / length;
        v.ny = ny / length;
        v.nz = nz / length;
        v.diffuse = LoadU32(color);
        v.u = DecodeUv16(LoadU16(uv), e.uvMin[0], e.uvMax[0]);
        // Stored v is mirrored for drawing.
        v.v = -DecodeUv16(LoadU16(uv + 2), e.uvMin[1], e.uvMax[1]);
        const float distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (distance > radius) radius = distance;
    }
    return radius;
}

// Indices stay relative to their own element, starting at 0, so a draw has to add the element's
// first vertex. With 255 vertices an index takes one byte, with 256 already two.
void DecodeIndices(const CacheElementView& e, uint16_t* out) {
    if (e.vertexCount < kByteIndexVertexLimit) {
        for (uint32_t i = 0; i < e.indexCount; ++i) out[i] = e.indices[i];
    } else {
        for (uint32_t i = 0; i < e.indexCount; ++i) out[i] = LoadU16(e.indices + 2 * i);
    }
}

}  // namespace

float DecodeMeshVertices(const CacheMeshView& mesh, StandardVertex* vertices, uint16_t* indices) {
    float radius = 0.0f;
    for (const CacheElementView& e : mesh.elements) {
        radius = DecodeElement(e, vertices, radius);
        DecodeIndices(e, indices);
        vertices += e.vertexCount;
        indices += e.indexCount;
    }
    return radius;
}

bool WantsStaticBuffers(uint64_t vertexTotal) {
    return vertexTotal * sizeof(StandardVertex) >= SceneCache::kStaticBufferBytes;
}

namespace {

int FillVertexBuffer(int32_t slot, const void* data, uint32_t bytes) {
    IDirect3DVertexBuffer8* buffer = ResourceManager::GetVertexBuffer(slot);
    BYTE* target = nullptr;
    // Offset and size 0 lock the whole buffer, so `bytes` must not exceed the size it was created
    // with.
    if (!buffer || FAILED(buffer->Lock(0, 0, &target, 0)) || !target) return -1;
    memcpy(target, data, bytes);
    buffer->Unlock();
    return 0;
}

int FillIndexBuffer(int32_t slot, const void* data, uint32_t bytes) {
    IDirect3DIndexBuffer8* buffer = ResourceManager::GetIndexBuffer(slot);
    BYTE* target = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &target, 0)) || !target) return -1;
    memcpy(target, data, bytes);
    buffer->Unlock();
    return 0;
}

}  // namespace

int CreateStaticBuffers(const StandardVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                        uint32_t indexCount, int32_t* vertexBuffer, int32_t* indexBuffer) {
    *vertexBuffer = -1;
    *indexBuffer = -1;
    const uint32_t vertexBytes = vertexCount * static_cast<uint32_t>(sizeof(StandardVertex));
    const uint32_t indexBytes = indexCount * static_cast<uint32_t>(sizeof(uint16_t));
    *vertexBuffer = ResourceManager::CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kStandardVertexFvf,
                                                        D3DPOOL_MANAGED);
    bool ok = *vertexBuffer != -1 && FillVertexBuffer(*vertexBuffer, vertices, vertexBytes) == 0;
    // A mesh without indices succeeds with *indexBuffer left at -1.
    if (ok && indexCount > 0) {
        *indexBuffer =
            ResourceManager::CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED);
        ok = *indexBuffer != -1 && FillIndexBuffer(*indexBuffer, indices, indexBytes) == 0;
    }
    if (ok) return 0;
    // Both slots are given up together, so a caller is not left with a vertex buffer that lacks
    // the index buffer its mesh needs.
    ResourceManager::ReleaseVertexBuffer(*vertexBuffer);
    ResourceManager::ReleaseIndexBuffer(*indexBuffer);
    *vertexBuffer = -1;
    *indexBuffer = -1;
    return -1;
}
