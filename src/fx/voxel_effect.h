#pragma once
// "VOXEL": the voxelizer's showcase, a slice of a disc of radius 10 in the plane z = 10 turning
// about the view axis at one radian a second, built of unit cubes.

#include "fx/effect.h"

class VoxelEffect final : public Effect {
public:
    explicit VoxelEffect(const char* name, EffectRegistry& registry = EffectRegistry::Program());

    // The load text names nothing.
    int Load(const char* text) override;
    int Shut() override { return 0; }
    int Start(float) override { return 0; }
    int Stop() override { return 0; }
    int Reset() override { return 0; }
    int Render(float time) override;
    // LAYER only: the base command.
    int Command(float time, const char* text) override;
};
