#pragma once
// Draws meshes as heaps of unit cubes: every triangle is rasterized into the cells of a grid of
// 1 x 1 x 1 world units and a cube stands in every cell it covers. Shaders marked "STATIC" are
// voxelized once, in object space, into cached batches; others every frame, in world space,
// facing triangles only unless the shader says "NOCULL".

#include <cstdint>

#include "render/render_item.h"

namespace Voxelizer {

// Items with this many vertices or more are not voxelized.
constexpr uint32_t kMaxVerts = 4000;
// Cubes one item may give in one draw or build; the rest are dropped, so that a hostile scene
// with huge triangles cannot stall the player.
constexpr uint32_t kMaxCubesPerItem = 262144;
// Triangles reaching beyond this many cells from the origin are skipped, for the same reason.
constexpr float kMaxCellCoordinate = 32768.0f;

// Prepares the cube templates and the batch item and registers the voxelizer with the render
// queue. Always 0.
int Init();
// Detaches the voxelizer from the render queue.
void Shutdown();

// Draws the item as cubes now (from its cache when it has one).
void Draw(RenderItem* item, const CameraView* camera);
// Builds the item's cube cache when its shader is "STATIC"; nothing otherwise.
void BuildStatic(RenderItem* item);

// Told every cube's cell as it is added (tests watch the grid through it); null for none.
using CubeSink = void (*)(int32_t x, int32_t y, int32_t z);
void SetCubeSink(CubeSink sink);

}  // namespace Voxelizer
