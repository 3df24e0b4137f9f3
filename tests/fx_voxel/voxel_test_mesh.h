#pragma once
// Small white meshes handed to the voxelizer as render items, for the voxel tests.

#include <cstdint>
#include <vector>

#include "render/render_item.h"
#include "render/resource_manager.h"

namespace voxeltest {

struct Mesh {
    std::vector<StandardVertex> vertices;
    std::vector<uint16_t> indices;
    RenderItem item;

    void Add(float x, float y, float z) { vertices.push_back({x, y, z, 0, 0, 0, 0xFFFFFFFFu, 0, 0}); }
    RenderItem* Item(int32_t shader) {
        item.shader = shader;
        item.vertices = vertices.data();
        item.indices = indices.data();
        item.vertexCount = static_cast<uint32_t>(vertices.size());
        item.triangleCount = static_cast<uint32_t>(indices.size() / 3);
        return &item;
    }
};

// One triangle, in the order given (a camera on the -z side sees it facing).
inline Mesh Triangle(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz) {
    Mesh mesh;
    mesh.Add(ax, ay, az);
    mesh.Add(bx, by, bz);
    mesh.Add(cx, cy, cz);
    mesh.indices = {0, 1, 2};
    return mesh;
}

}  // namespace voxeltest
