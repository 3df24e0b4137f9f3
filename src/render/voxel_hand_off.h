#pragma once
// The road from the geometry pipeline to the voxelizer. The voxelizer lives above the rendering
// core, so it registers its two entry points here; until it does, "VOXELIZE" items are dropped.

#include "render/render_item.h"

struct VoxelizerEntry {
    // Draws one item as cubes for the current frame.
    void (*draw)(RenderItem* item, const CameraView* camera) = nullptr;
    // Builds the item's cached cubes when its shader is "STATIC".
    void (*buildStatic)(RenderItem* item) = nullptr;
};

// Installs the voxelizer's entry points; an empty entry detaches it.
void SetVoxelizerEntry(const VoxelizerEntry& entry);
const VoxelizerEntry& GetVoxelizerEntry();
