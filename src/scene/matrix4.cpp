/*
 * Builds the 4x4 matrices for placing objects, viewing and projecting, for row vectors with the
 * translation in the last row. Chained products therefore read left to right in the order they
 * apply. Scaling, View and Projection set only some elements and rely on the default-constructed
 * matrix for the others.
 */
#include <cmath>
#include <cstring>

#include "scene/scene_math.h"

Matrix4 Matrix4::Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix4 Matrix4::Scaling(float sx, float sy, float sz) {
    Matrix4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix4 Matrix4::FromPosRot(const Vec3& position, const Quaternion& rotation) {
    return FromPosRotScaled(position, rotation, 1.0f);
}

Matrix4 Matrix4::FromPosRotScaled(const Vec3& position, const Quaternion& rotation, float scale) {
    const Matrix3 rot = Quaternion::ToMatrix3(rotation);
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        // Scale multiplies the rotation rows alone; the position is stored unscaled.
        r.m[i][0] = rot.row[i].x * scale;
        r.m[i][1] = rot.row[i].y * scale;
        r.m[i][2] = rot.row[i].z * scale;
        r.m[i][3] = 0.0f;
    }
    r.m[3][0] = position.x;
    r.m[3][1] = position.y;
    r.m[3][2] = position.z;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4 Matrix4::View(const Vec3& position, const Quaternion& rotation) {
    const Matrix3 rot = Quaternion::ToMatrix3(rotation);
    const Vec3& a = rot.row[0];
    const Vec3& b = rot.row[1];
    const Vec3& c = rot.row[2];
    // The transpose of the rotation, then the position carried back through it.
    Matrix4 r;
    r.m[0][0] = a.x, r.m[0][1] = b.x, r.m[0][2] = c.x;
    r.m[1][0] = a.y, r.m[1][1] = b.y, r.m[1][2] = c.y;
    r.m[2][0] = a.z, r.m[2][1] = b.z, r.m[2][2] = c.z;
    // Sends the viewer's own position to the origin: unrotated at (0, 0, 5), the last row begins
    // 0, 0, -5.
    r.m[3][0] = -Dot(position, a);
    r.m[3][1] = -Dot(position, b);
    r.m[3][2] = -Dot(position, c);
    return r;
}

Matrix4 Matrix4::Projection(float fov, float aspect, float nearZ, float farZ) {
    // Half the angle in radians (pi / 360 per degree of the full angle).
    constexpr float kHalfDegree = 0.008726646f;
    const float k = 1.0f / std::tan(fov * kHalfDegree);
    // After the division by w, nearZ maps to 0 and farZ to 1. With 1 and 101, q is 1.01, and z =
    // 101 gives (102.01 - 1.01) / 101 = 1. Equal planes would divide by zero.
    const float q = farZ / (farZ - nearZ);
    Matrix4 r;
    r.m[0][0] = k;
    // The angle spans x, and y follows from aspect: 90 degrees with 0.75 gives about 1 and 1.333.
    r.m[1][1] = k / aspect;
    r.m[2][2] = q;
    // Copies view z into w, which makes distant things smaller.
    r.m[2][3] = 1.0f;
    r.m[3][2] = -nearZ * q;
    r.m[3][3] = 0.0f;
    return r;
}

D3DMATRIX Matrix4::ToD3D() const {
    D3DMATRIX d;
    std::memcpy(d.m, m, sizeof(m));
    return d;
}
