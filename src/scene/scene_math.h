#pragma once
// The math of the scene graph: 32-bit floats, left-handed coordinates, points as row vectors on
// the left of matrices (v' = v x M), matrices stored row by row with the translation in row 3.

#include <cstdint>

#include "platform/base/vec3.h"
#include "platform/d3d/d3d8_types.h"

// Three rows of a rotation; row k is the image of the k-th axis.
struct Matrix3 {
    Vec3 row[3];
};

// w first in memory; the identity is (1, 0, 0, 0).
struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // w = cos(angle / 2), (x, y, z) = sin(angle / 2) x axis.
    static Quaternion FromAxisAngle(float angle, const Vec3& axis);
    // The Hamilton product a (x) b.
    static Quaternion Multiply(const Quaternion& a, const Quaternion& b);
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static Quaternion Negate(const Quaternion& q) { return {-q.w, -q.x, -q.y, -q.z}; }
    static Matrix3 ToMatrix3(const Quaternion& q);
    // Spherical blend without a sign flip: the samples are stored so that neighbours agree in
    // sign. Nearly equal quaternions give a unchanged.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float s);
};

// Cameras and directional lights look down their local y axis in the exported data; this turn
// about x (the exporter's constant, not the exact half pi) makes them look down z.
constexpr float kQuarterTurn = 1.570796f;
// q (x) the quarter turn about x: the rotation a camera or directional light actually uses.
Quaternion CameraQuarterTurn(const Quaternion& q);

struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return {}; }
    // The ordinary product a x b.
    static Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
    static Matrix4 Scaling(float sx, float sy, float sz);
    // Rotation rows, then the position in row 3.
    static Matrix4 FromPosRot(const Vec3& position, const Quaternion& rotation);
    static Matrix4 FromPosRotScaled(const Vec3& position, const Quaternion& rotation, float scale);
    // The inverse of FromPosRot: the view of a camera at position with that rotation.
    static Matrix4 View(const Vec3& position, const Quaternion& rotation);
    // Horizontal field of view in degrees; depth 0 at near and 1 at far.
    static Matrix4 Projection(float fov, float aspect, float nearZ, float farZ);

    Vec3 Row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    D3DMATRIX ToD3D() const;
};

// A sample of a position-rotation controller, and the static transform of scene objects.
struct PosRot {
    Vec3 position;
    Quaternion rotation;
};

static_assert(sizeof(Vec3) == 12 && sizeof(Quaternion) == 16 && sizeof(PosRot) == 28,
              "scene records keep the packed float layout of the files");
