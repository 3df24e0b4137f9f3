#pragma once
// Reads a MAXMESH tag into a MaxMeshData, checking every count and index against the lists
// they refer to.

struct MarkupNode;
struct MaxMeshData;

// True when every reading rule holds (data is then complete); false for a missing list, a
// value that is not a number or not finite, a face list of the wrong length or an index
// outside its list.
bool ReadMaxMesh(const MarkupNode& maxMesh, MaxMeshData* data);
