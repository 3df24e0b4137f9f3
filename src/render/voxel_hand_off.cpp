/*
 * Keeps the installed voxelizer entry points and forwards an item to buildStatic only if its
 * shader carries the voxelize flag.
 */
#include "render/voxel_hand_off.h"

#include "render/shader.h"

namespace {
VoxelizerEntry voxelizer;
}  // namespace

void SetVoxelizerEntry(const VoxelizerEntry& entry) { voxelizer = entry; }

const VoxelizerEntry& GetVoxelizerEntry() { return voxelizer; }

void Shader::HandToVoxelizer(RenderItem* item) const {
    if ((flags & kShaderVoxelize) && voxelizer.buildStatic) voxelizer.buildStatic(item);
}
