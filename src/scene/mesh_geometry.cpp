#include "scene/mesh_geometry.h"

#include "render/resource_manager.h"
#include "render/shader_manager.h"

MeshGeometry::~MeshGeometry() { Release(); }

void MeshGeometry::Release() {
    for (RenderItem& item : elements) {
        // Each element holds one reference to its shader, taken when it was loaded.
        if (item.shader != -1) ShaderManager::Release(item.shader);
        item.shader = -1;
        delete item.voxelCache;
        item.voxelCache = nullptr;
        item.vertexBuffer = -1;
        item.indexBuffer = -1;
    }
    ResourceManager::ReleaseVertexBuffer(vertexBuffer);
    ResourceManager::ReleaseIndexBuffer(indexBuffer);
    vertexBuffer = -1;
    indexBuffer = -1;
}
