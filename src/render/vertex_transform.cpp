/*
 * Vertex and matrix arithmetic done on the CPU. The vertex functions read count vertices from
 * source and write as many to destination, which the caller must have made large enough. Points
 * are row vectors, so translation sits in the fourth row of a matrix and, in a product, the left
 * matrix acts first.
 */
#include "render/vertex_transform.h"

#include <cmath>

namespace {
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr float kWobble = 0.5f;
constexpr float kWobbleUp = 5.0f;
}  // namespace

// Source and destination must not be the same array: d.x is written before s.x is read again for
// d.y and d.z. Normals skip the translation row and are not normalised again, so a matrix that
// scales by 2 also doubles their length.
void TransformVertices(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                       const D3DMATRIX& m) {
    for (uint32_t i = 0; i < count; ++i) {
        const StandardVertex& s = source[i];
        StandardVertex& d = destination[i];
        d.x = s.x * m._11 + s.y * m._21 + s.z * m._31 + m._41;
        d.y = s.x * m._12 + s.y * m._22 + s.z * m._32 + m._42;
        d.z = s.x * m._13 + s.y * m._23 + s.z * m._33 + m._43;
        d.nx = s.nx * m._11 + s.ny * m._21 + s.nz * m._31;
        d.ny = s.nx * m._12 + s.ny * m._22 + s.nz * m._32;
        d.nz = s.nx * m._13 + s.ny * m._23 + s.nz * m._33;
        d.diffuse = s.diffuse;
        d.u = s.u;
        d.v = s.v;
    }
}

// The shift is s times the normal's length: x = 2 with nx = 1 and s = 0.5 gives 2.5. A negative s
// pulls the vertices inward.
void ScaleAlongNormals(StandardVertex* destination, const StandardVertex* source, uint32_t count, float s) {
    for (uint32_t i = 0; i < count; ++i) {
        const StandardVertex& v = source[i];
        StandardVertex& d = destination[i];
        d = v;
        d.x = v.x + s * v.nx;
        d.y = v.y + s * v.ny;
        d.z = v.z + s * v.nz;
    }
}

// Source normals are ignored; new ones are made from the vertex index and t, so the same t repeats
// the same result. At t = 0 vertex 0 gets (0, 5, 0), which becomes (0, 1, 0) before the world
// transform.
void DistortVertices(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                     const D3DMATRIX& world, float t) {
    for (uint32_t i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        float n[3] = {kWobble * std::cos(4.0f * t + 3.0f * fi) * std::sin(2.0f * t + 5.0f * fi), kWobbleUp,
                      kWobble * std::sin(2.0f * t + fi) * std::cos(2.0f * t + 7.0f * fi)};
        // The fixed y of 5 keeps the length from reaching zero, so the divisions need no check.
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        n[0] /= length;
        n[1] /= length;
        n[2] /= length;
        StandardVertex& d = destination[i];
        TransformPoint(world, &source[i].x, &d.x);
        TransformDirection(world, n, &d.nx);
        d.diffuse = kWhite;
        // Such shaders generate their coordinates from the normal; copied ones keep a pass
        // without generation from sampling whatever the buffer held before.
        d.u = source[i].u;
        d.v = source[i].v;
    }
}

// The product is built in a local, so the result may be assigned to either operand.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

D3DMATRIX IdentityMatrix() { return ScalingMatrix(1.0f); }

D3DMATRIX ScalingMatrix(float s) {
    // Starts from all zeros, so only the diagonal needs setting; _44 stays 1 to scale the three
    // axes alone.
    D3DMATRIX r{};
    r._11 = s;
    r._22 = s;
    r._33 = s;
    r._44 = 1.0f;
    return r;
}
