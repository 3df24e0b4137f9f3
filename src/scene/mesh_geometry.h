#pragma once
// The drawable data of one mesh: one render item per material, the system-memory copies of the
// vertices and indices the items point into, and the static buffer slots when the mesh is large
// enough to have them.

#include <cstdint>
#include <string>
#include <vector>

#include "render/render_item.h"

class MeshGeometry {
public:
    MeshGeometry() = default;
    MeshGeometry(const MeshGeometry&) = delete;
    MeshGeometry& operator=(const MeshGeometry&) = delete;
    // Releases the buffer slots, the shader references and the voxelizer's cubes.
    ~MeshGeometry();

    uint32_t ElementCount() const { return static_cast<uint32_t>(elements.size()); }
    // Gives the static buffers back to the resource manager (slots become -1), gives back the
    // one shader reference each element holds (ShaderManager::Acquire when it was loaded) and
    // deletes the cubes the voxelizer built for the elements.
    void Release();

    std::string name;  // upper-cased
    // Each holds one reference to its shader. Their vertex and index pointers point into the copies below, which must not move once the
    // items are set up.
    std::vector<RenderItem> elements;
    int32_t vertexBuffer = -1;  // ResourceManager slot, -1 when drawn from system memory
    int32_t indexBuffer = -1;
    float radius = 0.0f;  // largest distance of a vertex from the mesh origin
    std::vector<StandardVertex> vertices;
    std::vector<uint16_t> indices;  // element-local
};
