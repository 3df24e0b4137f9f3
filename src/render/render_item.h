#pragma once
// One drawable element handed to the render queue: a range of a mesh's vertices and triangles,
// its world matrix, its shader and how far it is. The producer owns it; the queue only points.

#include <cstdint>

#include "platform/d3d/d3d8_types.h"
#include "render/resource_manager.h"

struct RenderItem;

// What the sprite path and the voxelizer need of the camera a scene is drawn through.
struct CameraView {
    float position[3] = {0.0f, 0.0f, 0.0f};
    // The camera's rotation as a matrix (row vectors), translation row zero.
    D3DMATRIX rotation = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
};

// Cubes the voxelizer built once for an item, owned by that item and deleted through this base.
class VoxelCache {
public:
    virtual void Draw(const CameraView* camera, int flags) = 0;
    virtual ~VoxelCache() = default;
    virtual void Rebuild(RenderItem* item) { (void)item; }
};

struct RenderItem {
    int32_t shader = -1;          // ShaderManager index; -1 none
    int32_t vertexBuffer = -1;    // static vertex-buffer slot holding the element, or -1
    int32_t indexBuffer = -1;     // static index-buffer slot, or -1
    const StandardVertex* vertices = nullptr;   // CPU copy, the element's first vertex
    const uint16_t* indices = nullptr;          // counted from the element's first vertex
    uint32_t firstVertex = 0;     // in the static buffers
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;      // in the static index buffer
    uint32_t triangleCount = 0;
    D3DMATRIX world = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    int32_t producerTag = 0;      // the producer's own use
    float sortDistance = 0.0f;    // larger = farther
    VoxelCache* voxelCache = nullptr;   // owned by the producer, made by the voxelizer
};
