/*
 * Draws lists of items that share one shader and keeps the camera and polygon count that go with
 * that work. DrawItems cuts a list into batches, and DrawBatch applies each shader pass in turn. A
 * lone item that needs no work on its vertices is drawn from its own buffers. Otherwise the batch
 * is gathered into shared dynamic buffers by FillVertices and FillIndices, which must skip and
 * count items exactly as DrawDynamic did when it reserved the space. The camera has to be set
 * before drawing for FaceCamera and the voxelizer to use it.
 */
#include <cmath>
#include <cstring>

#include "platform/base/demo_time.h"
#include "platform/base/vec3.h"
#include "render/apply_pass.h"
#include "render/deformers.h"
#include "render/display_device.h"
#include "render/render_queue.h"
#include "render/resource_manager.h"
#include "render/shader.h"
#include "render/vertex_transform.h"
#include "render/voxel_hand_off.h"

namespace {

constexpr uint32_t kIndicesPerTriangle = 3;

// Triangles sent to the device since the last reset, counted once per pass: 100 triangles under a
// two-pass shader add 200. Items handed to the voxelizer are not counted here.
uint32_t polygonCount = 0;
// A copy of the caller's camera, meaningful only while hasCamera is true.
CameraView currentCamera;
bool hasCamera = false;

Vec3 PositionOf(const StandardVertex& v) { return {v.x, v.y, v.z}; }

// Turns the item to face the camera: a frame built from its first triangle, times the camera's
// rotation, keeping the item's translation.
void FaceCamera(RenderItem* item) {
    // Without a complete first triangle there is nothing to build a frame from, so the item keeps
    // its matrix.
    if (!item->vertices || !item->indices || item->triangleCount == 0) return;
    const uint16_t* k = item->indices;
    if (k[0] >= item->vertexCount || k[1] >= item->vertexCount || k[2] >= item->vertexCount) return;
    const StandardVertex& p0 = item->vertices[k[0]];
    const StandardVertex& p1 = item->vertices[k[1]];
    const StandardVertex& p2 = item->vertices[k[2]];
    // The edges from corner 0 to corners 2 and 1 become the item's x and y axes. With corners
    // (0,0,0), (0,1,0) and (1,0,0), u is (1,0,0), v is (0,1,0) and n is (0,0,-1).
    const Vec3 u = Normalized(PositionOf(p2) - PositionOf(p0));
    const Vec3 v = Normalized(PositionOf(p1) - PositionOf(p0));
    const Vec3 n = Normalized(Cross(v, u));
    // The axes go into the columns, so a row vector times this matrix gives its distances along u,
    // v and n. That lays the item's plane flat in x and y before the camera's rotation turns it.
    D3DMATRIX frame = IdentityMatrix();
    frame._11 = u.x, frame._12 = v.x, frame._13 = n.x;
    frame._21 = u.y, frame._22 = v.y, frame._23 = n.y;
    frame._31 = u.z, frame._32 = v.z, frame._33 = n.z;
    D3DMATRIX rotation = hasCamera ? currentCamera.rotation : IdentityMatrix();
    rotation._41 = rotation._42 = rotation._43 = 0.0f;
    D3DMATRIX world = MultiplyMatrices(frame, rotation);
    // Only the last row of the old matrix survives, so rotation or scale held in the item's world
    // matrix is lost. Repeating the call with the same camera gives the same result, because the
    // frame comes from the untouched vertices.
    world._41 = item->world._41;
    world._42 = item->world._42;
    world._43 = item->world._43;
    world._44 = item->world._44;
    item->world = world;
}

// The item's own vertex buffer serves only when nothing has to be computed per vertex and there is
// one item, since one draw call has one world matrix. The count must be at least 1, which
// DrawItems ensures.
bool TakesStaticRoad(const Shader* shader, const ShaderPass& pass, RenderItem* const* items, uint32_t count) {
    return !(pass.flags & kPassScaleVertices) && !(shader->flags & kShaderSoftwarePath) && count <= 1 &&
           items[0]->vertexBuffer != -1 && !shader->deformer;
}

void DrawStatic(const ShaderPass& pass, const RenderItem& item, IDirect3DDevice8* device) {
    IDirect3DIndexBuffer8* indices = ResourceManager::GetIndexBuffer(item.indexBuffer);
    IDirect3DVertexBuffer8* vertices = ResourceManager::GetVertexBuffer(item.vertexBuffer);
    if (!device || !indices || !vertices) return;
    device->SetIndices(indices, item.firstVertex);
    device->SetStreamSource(0, vertices, sizeof(StandardVertex));
    device->SetVertexShader(kStandardVertexFvf);
    if (pass.flags & kPassMatrixScale) {
        // The scale comes first in the product, so the item grows about its own origin and is then
        // placed in the world.
        const D3DMATRIX scaled = MultiplyMatrices(ScalingMatrix(EvaluateWave(pass.scaleWave, GetTime())), item.world);
        device->SetTransform(D3DTS_WORLD, &scaled);
    } else {
        device->SetTransform(D3DTS_WORLD, &item.world);
    }
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, item.firstVertex, item.vertexCount, item.firstIndex,
                                 item.triangleCount);
    polygonCount += item.triangleCount;
}

bool HasGeometry(const RenderItem* item) { return item->vertices && item->indices; }

// Writes the vertices of the batch one item after another. One way is chosen per item: a deformer
// wins over the scale wave, and the wave over normal distortion. The time is read once, so the
// items in a batch move in step.
void FillVertices(const Shader* shader, const ShaderPass& pass, RenderItem* const* items, uint32_t count,
                  StandardVertex* out) {
    const float now = GetTime();
    const float scale = (pass.flags & kPassScaleWave) ? EvaluateWave(pass.scaleWave, now) : 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderItem& item = *items[i];
        if (!HasGeometry(&item)) continue;
        if (shader->deformer) {
            shader->deformer->Deform(out, item.vertices, item.vertexCount, item.indices,
                                     kIndicesPerTriangle * item.triangleCount, item.world);
        } else if (pass.flags & kPassScaleWave) {
            ScaleAlongNormals(out, item.vertices, item.vertexCount, scale);
        } else if (shader->distortNormal) {
            DistortVertices(out, item.vertices, item.vertexCount, item.world, now);
        } else {
            TransformVertices(out, item.vertices, item.vertexCount, item.world);
        }
        // The step matches the base that FillIndices adds for the same item.
        out += item.vertexCount;
    }
}

// Joins the index lists and shifts each by the vertices before it: after an item of 4 vertices,
// index 2 of the next becomes 6. The sums are 16 bits wide, so a batch past 65536 vertices would
// wrap to wrong vertices.
void FillIndices(RenderItem* const* items, uint32_t count, uint16_t* out) {
    uint16_t base = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderItem& item = *items[i];
        if (!HasGeometry(&item)) continue;
        const uint32_t n = kIndicesPerTriangle * item.triangleCount;
        for (uint32_t k = 0; k < n; ++k) out[k] = static_cast<uint16_t>(item.indices[k] + base);
        out += n;
        base = static_cast<uint16_t>(base + item.vertexCount);
    }
}

// Draws a batch with one call: measure, reserve and fill vertices, then the same for indices. If
// either reservation fails, this pass draws nothing.
void DrawDynamic(const Shader* shader, const ShaderPass& pass, RenderItem* const* items, uint32_t count,
                 IDirect3DDevice8* device) {
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!HasGeometry(items[i])) continue;
        vertexCount += items[i]->vertexCount;
        indexCount += kIndicesPerTriangle * items[i]->triangleCount;
    }
    if (vertexCount == 0 || indexCount == 0 || !device) return;

    const int vertexSlot = ResourceManager::GetDynamicVertexSlot();
    BYTE* vertexData = nullptr;
    const int vertexOffset =
        ResourceManager::AppendVertices(vertexSlot, vertexCount * static_cast<uint32_t>(sizeof(StandardVertex)), &vertexData);
    if (vertexOffset == -1) return;
    FillVertices(shader, pass, items, count, reinterpret_cast<StandardVertex*>(vertexData));
    ResourceManager::UnlockVertices(vertexSlot);

    const int indexSlot = ResourceManager::GetDynamicIndexSlot();
    BYTE* indexData = nullptr;
    const int indexOffset =
        ResourceManager::AppendIndices(indexSlot, indexCount * static_cast<uint32_t>(sizeof(uint16_t)), &indexData);
    if (indexOffset == -1) return;
    FillIndices(items, count, reinterpret_cast<uint16_t*>(indexData));
    ResourceManager::UnlockIndices(indexSlot);

    // Append offsets are in bytes, while the device wants elements. The vertex offset becomes the
    // base added to each index, which is why FillIndices can count from 0. An index offset of 600
    // bytes starts at index 300.
    device->SetIndices(ResourceManager::GetIndexBuffer(indexSlot),
                       static_cast<UINT>(vertexOffset) / static_cast<UINT>(sizeof(StandardVertex)));
    device->SetStreamSource(0, ResourceManager::GetVertexBuffer(vertexSlot), sizeof(StandardVertex));
    if (pass.flags & kPassMatrixScale) {
        const D3DMATRIX scaled = ScalingMatrix(EvaluateWave(pass.scaleWave, GetTime()));
        device->SetTransform(D3DTS_WORLD, &scaled);
    }
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount,
                                 static_cast<UINT>(indexOffset) / static_cast<UINT>(sizeof(uint16_t)),
                                 indexCount / kIndicesPerTriangle);
    polygonCount += indexCount / kIndicesPerTriangle;
}

// One batch that fits the dynamic buffers (or a lone item).
void DrawBatch(const Shader* shader, RenderItem* const* items, uint32_t count) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (device) device->SetVertexShader(kStandardVertexFvf);
    // Voxelized items bypass the passes altogether. With no voxelizer registered they are not
    // drawn.
    if (shader->flags & kShaderVoxelize) {
        const VoxelizerEntry& voxelizer = GetVoxelizerEntry();
        if (!voxelizer.draw) return;
        for (uint32_t i = 0; i < count; ++i) voxelizer.draw(items[i], hasCamera ? &currentCamera : nullptr);
        return;
    }
    if (shader->autoSprite == 1) FaceCamera(items[0]);
    const D3DMATRIX identity = IdentityMatrix();
    if (device) device->SetTransform(D3DTS_WORLD, &identity);
    for (uint32_t p = 0; p < shader->passCount; ++p) {
        const ShaderPass& pass = shader->passes[p];
        ApplyPass(shader, p);
        if (TakesStaticRoad(shader, pass, items, count)) {
            DrawStatic(pass, *items[0], device);
        } else {
            DrawDynamic(shader, pass, items, count, device);
        }
    }
}

}  // namespace

// The entries of items must not be null. Without split the whole list goes out as one batch, so
// the caller answers for its size.
void DrawItems(const Shader* shader, RenderItem* const* items, uint32_t count, bool split) {
    if (!shader || !items || count == 0) return;
    if (split) {
        uint32_t vertices = 0;
        uint32_t indices = 0;
        uint32_t first = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t v = items[i]->vertexCount;
            const uint32_t n = kIndicesPerTriangle * items[i]->triangleCount;
            // A batch is closed before the item that would reach a limit. With a limit of 1000,
            // items of 600, 300 and 200 vertices give a batch of two, then one. An item too large
            // by itself starts its own batch, and the test on first avoids drawing an empty one
            // before it.
            if (vertices + v >= kBatchVertexLimit || indices + n >= kBatchIndexLimit) {
                if (i > first) DrawBatch(shader, items + first, i - first);
                first = i;
                vertices = 0;
                indices = 0;
            }
            vertices += v;
            indices += n;
        }
        // What remains after the last cut is never empty and goes out through the common call
        // below.
        items += first;
        count -= first;
    }
    DrawBatch(shader, items, count);
}

void SetCurrentCamera(const CameraView* camera) {
    hasCamera = camera != nullptr;
    if (camera) currentCamera = *camera;
}

// Points at this file's own copy, whose contents change with the next SetCurrentCamera.
const CameraView* GetCurrentCamera() { return hasCamera ? &currentCamera : nullptr; }

uint32_t GetPolygonCount() { return polygonCount; }

void ResetPolygonCount() { polygonCount = 0; }
