#pragma once
// The working record of one MAXMESH while its mesh is built: the exporter's separate lists of
// positions, texture coordinates and colours, and faces that index each list on its own.

#include <cstdint>
#include <vector>

#include "scene/scene_math.h"

struct MaxFace {
    int32_t positions[3];
    int32_t uvs[3];
    int32_t colors[3];
    int32_t normals[3];
    int32_t smoothingGroup;
    int32_t materialId;
};

struct MaxUv {
    float u;
    float v;
};

struct MaxColor {
    float r;
    float g;
    float b;
};

// Bits of MaxMeshData::flags.
constexpr uint32_t kMaxMeshHasUvs = 1u << 0;
constexpr uint32_t kMaxMeshHasColors = 1u << 1;
constexpr uint32_t kMaxMeshComplete = 1u << 3;

struct MaxMeshData {
    std::vector<Vec3> positions;
    std::vector<MaxUv> uvs;
    std::vector<MaxColor> colors;
    // One per face corner once the normals are computed.
    std::vector<Vec3> normals;
    std::vector<MaxFace> faces;
    uint32_t flags = 0;
};
