#pragma once
// Turning the parsed elements of one cached mesh into drawable geometry: decoded vertices and
// 16-bit indices laid out element after element, and static buffers for the larger meshes.

#include <cstdint>

#include "render/resource_manager.h"
#include "scene/cache_layout.h"

// Decodes every element of the mesh, one after another, into `vertices` (mesh.vertexTotal of
// them) and `indices` (mesh.indexTotal), with v mirrored for drawing. Returns the largest
// distance of a vertex from the mesh's origin (at least 0).
float DecodeMeshVertices(const CacheMeshView& mesh, StandardVertex* vertices, uint16_t* indices);

// Whether a mesh of that many vertices gets static buffers.
bool WantsStaticBuffers(uint64_t vertexTotal);

// Static buffers holding a copy of the decoded vertices and indices (an index buffer only when
// there are indices). 0, or -1 with both slots released when one cannot be made or filled.
int CreateStaticBuffers(const StandardVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                        uint32_t indexCount, int32_t* vertexBuffer, int32_t* indexBuffer);
