/*
 * Quaternion arithmetic for poses: building from an axis and angle, combining, conversion to a
 * matrix and interpolation. The formulas assume unit quaternions and do not normalise their
 * results.
 */
#include <cmath>

#include "scene/scene_math.h"

// The axis must have unit length, or the result does not.
Quaternion Quaternion::FromAxisAngle(float angle, const Vec3& axis) {
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    return {std::cos(half), s * axis.x, s * axis.y, s * axis.z};
}

// The product a * b turns by b first, then by a.
Quaternion Quaternion::Multiply(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The rows are the turned X, Y and Z axes, for use with row vectors.
Matrix3 Quaternion::ToMatrix3(const Quaternion& q) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    Matrix3 r;
    r.row[0] = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y};
    r.row[1] = {2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x};
    r.row[2] = {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y};
    return r;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float s) {
    const float d = Dot(a, b);
    // The absolute value keeps rounding that pushes d past 1 from yielding NaN.
    const float e = std::sqrt(std::fabs(1.0f - d * d));
    // Below this sine the angle is too small to divide by: keep the first quaternion.
    constexpr float kSmallSine = 0.001f;
    if (e < kSmallSine) return a;
    const float theta = std::atan2(e, d);
    // For a 90 degree turn at s = 0.5, both weights are about 0.541.
    const float ka = std::sin((1.0f - s) * theta) / e;
    const float kb = std::sin(s * theta) / e;
    return {a.w * ka + b.w * kb, a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb};
}

Quaternion CameraQuarterTurn(const Quaternion& q) {
    return Quaternion::Multiply(q, Quaternion::FromAxisAngle(kQuarterTurn, {1.0f, 0.0f, 0.0f}));
}
