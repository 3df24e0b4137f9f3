#pragma once
// The per-vertex loops of the dynamic road: world transforms, scale pulses along the normals
// and the wobbling normals of "DISTORTNORMAL" shaders. Row vectors, translation in row 3.

#include <cstdint>

#include "platform/d3d/d3d8_types.h"
#include "render/resource_manager.h"

inline void TransformPoint(const D3DMATRIX& m, const float* p, float* out) {
    const float x = p[0], y = p[1], z = p[2];
    out[0] = x * m._11 + y * m._21 + z * m._31 + m._41;
    out[1] = x * m._12 + y * m._22 + z * m._32 + m._42;
    out[2] = x * m._13 + y * m._23 + z * m._33 + m._43;
}

inline void TransformDirection(const D3DMATRIX& m, const float* n, float* out) {
    const float x = n[0], y = n[1], z = n[2];
    out[0] = x * m._11 + y * m._21 + z * m._31;
    out[1] = x * m._12 + y * m._22 + z * m._32;
    out[2] = x * m._13 + y * m._23 + z * m._33;
}

// Position by the whole matrix, normal by its upper 3x3; colour and texture pair copied.
void TransformVertices(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                       const D3DMATRIX& world);
// Each position pushed by s along its normal; everything else copied, no world matrix.
void ScaleAlongNormals(StandardVertex* destination, const StandardVertex* source, uint32_t count, float s);
// Positions by the world matrix; normals replaced by a time-driven wobble, then turned by the
// matrix; white colour; the texture pair copied.
void DistortVertices(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                     const D3DMATRIX& world, float t);

// a x b for row-vector matrices.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX IdentityMatrix();
D3DMATRIX ScalingMatrix(float s);
