#include "scene/mesh_geometry.h"

#include "render/resource_manager.h"

MeshGeometry::~MeshGeometry() { Release(); }

void MeshGeometry::Release() {
    for (RenderItem& item : elements) {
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
