#pragma once
// The three cube forms the voxelizer draws: how many vertices a cube has, where its corners
// sit, its normals, texture coordinates and twelve triangles. A batch template holds
// kMaxBatchCubes cubes of one form whose only changing data are the corner positions.

#include <cstdint>
#include <vector>

#include "render/resource_manager.h"

constexpr uint32_t kMaxBatchCubes = 1500;
constexpr uint32_t kCubeIndexCount = 36;
constexpr int32_t kCubeFormCount = 3;

struct CubeForm {
    uint32_t verticesPerCube;
    const int8_t (*corners)[3];
    const int8_t (*normals)[3];
    const int8_t (*uvs)[2];
    const uint16_t* indices;  // kCubeIndexCount, for cube 0
};

const CubeForm& GetCubeForm(int32_t form);

struct CubeTemplate {
    std::vector<StandardVertex> vertices;  // kMaxBatchCubes cubes
    std::vector<uint16_t> indices;         // cube k's offset by k x verticesPerCube
};

// Fills a template of kMaxBatchCubes cubes: normals, white, texture coordinates, indices.
void BuildCubeTemplate(int32_t form, CubeTemplate& cubes);
