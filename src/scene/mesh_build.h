#pragma once
// From the exporter's mesh lists to drawable elements: smooth normals, one element per material
// (ascending material ID) and corners welded into shared vertices.

#include <cstdint>
#include <vector>

struct MaxMeshData;
struct MeshSource;

// Fills data->normals (one per face corner) and each face's normal indices. A face normal is
// cross(P2 - P0, P1 - P0) normalised; each distinct (position bits, smoothing group) pair gets
// the normalised sum of the normals of the faces using it. A face of zero (or non-finite) area
// adds nothing; a pair whose sum is zero gets the zero vector.
void ComputeMaxMeshNormals(MaxMeshData* data);

// Builds the elements of source from a complete MaxMeshData whose normals are computed. The
// faces are sorted by material ID (stable); elementMaterials receives each element's material
// ID. The element shader names are left empty.
void BuildMeshElements(MaxMeshData* data, MeshSource* source, std::vector<int32_t>* elementMaterials);
