// The math of the scene graph: quaternion products and blends, matrices from poses, views and
// projections.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_math.h"

namespace {

// Checks the quaternion and matrix helpers against values worked out by hand. Quaternions are
// written w, x, y, z. Matrices act on row vectors, so the left factor of a product is applied
// first and row 3 holds the translation. Transform applies a matrix to a point by that convention
// and ExpectNear compares the outcome component by component. The tests share no state.
constexpr float kPi = 3.14159265f;

// Treats v as a point with w = 1 and ignores the fourth column, so it suits poses and scalings but
// not a projection, which needs the divide by w.
Vec3 Transform(const Vec3& v, const Matrix4& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SceneMath, SlerpOfEqualQuaternionsIsTheFirstExactly) {
    const Quaternion cases[] = {{1, 0, 0, 0},
                                Quaternion::FromAxisAngle(0.7f, {0.6f, 0.0f, 0.8f}),
                                Quaternion::FromAxisAngle(-2.9f, {0.0f, 1.0f, 0.0f})};
    for (const Quaternion& q : cases) {
        for (float s : {0.0f, 0.3f, 1.0f}) {
            // The angle between equal inputs is zero, and the textbook formula divides by its
            // sine. The checks are exact, so even a rounding error from blending would fail.
            const Quaternion r = Quaternion::Slerp(q, q, s);
            EXPECT_EQ(r.w, q.w);
            EXPECT_EQ(r.x, q.x);
            EXPECT_EQ(r.y, q.y);
            EXPECT_EQ(r.z, q.z);
        }
    }
}

TEST(SceneMath, SlerpBlendsAngles) {
    const Quaternion a = Quaternion::FromAxisAngle(0.0f, {0, 1, 0});
    const Quaternion b = Quaternion::FromAxisAngle(1.0f, {0, 1, 0});
    struct Case {
        float s;
        float angle;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        const Quaternion r = Quaternion::Slerp(a, b, c.s);
        // A quaternion stores half its angle: s = 0.25 of one radian is 0.25, so w is cos(0.125)
        // and y is sin(0.125).
        EXPECT_NEAR(r.w, std::cos(c.angle / 2), 1e-5f) << c.s;
        EXPECT_NEAR(r.y, std::sin(c.angle / 2), 1e-5f) << c.s;
    }
    // No sign flip: opposite-signed neighbours take the long way, as stored.
    const Quaternion far = Quaternion::Slerp(a, Quaternion::Negate(b), 0.5f);
    // The short way would give w = cos(0.25), about 0.97. The long way passes through about 0.25,
    // far below the limit.
    EXPECT_LT(far.w, std::cos(0.25f) - 0.1f);
}

TEST(SceneMath, MultiplyIsHamiltonProduct) {
    const Quaternion i{0, 1, 0, 0}, j{0, 0, 1, 0}, k{0, 0, 0, 1};
    const Quaternion ij = Quaternion::Multiply(i, j);
    EXPECT_FLOAT_EQ(ij.z, 1.0f);
    const Quaternion ji = Quaternion::Multiply(j, i);
    EXPECT_FLOAT_EQ(ji.z, -1.0f);
    const Quaternion kk = Quaternion::Multiply(k, k);
    EXPECT_FLOAT_EQ(kk.w, -1.0f);
}

TEST(SceneMath, RotationRowsAreImagesOfTheAxes) {
    // A quarter turn about z carries x to y (left-handed row vectors: v x M).
    const Matrix3 r = Quaternion::ToMatrix3(Quaternion::FromAxisAngle(kPi / 2, {0, 0, 1}));
    ExpectNear(r.row[0], {0, 1, 0});
    ExpectNear(r.row[1], {-1, 0, 0});
    ExpectNear(r.row[2], {0, 0, 1});
}

TEST(SceneMath, CameraQuarterTurnLooksDownZ) {
    // After the turn the forward row of an unrotated camera is the exported -y axis.
    const Quaternion turned = CameraQuarterTurn({1, 0, 0, 0});
    const Matrix3 r = Quaternion::ToMatrix3(turned);
    ExpectNear(r.row[2], {0, -1, 0}, 1e-5f);
    EXPECT_FLOAT_EQ(turned.w, std::cos(kQuarterTurn / 2));
}

TEST(SceneMath, FromPosRotPlacesAndViewUndoes) {
    const Vec3 position{3, -4, 5};
    const Quaternion rotation = Quaternion::FromAxisAngle(0.8f, {0.0f, 0.6f, 0.8f});
    const Matrix4 world = Matrix4::FromPosRot(position, rotation);
    ExpectNear(world.Row(3), position);
    ExpectNear(Transform({0, 0, 0}, world), position);
    const Matrix4 view = Matrix4::View(position, rotation);
    const Matrix4 both = Matrix4::Multiply(world, view);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(both.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
    }
    const Matrix4 scaled = Matrix4::FromPosRotScaled(position, rotation, 2.0f);
    EXPECT_NEAR(Length(scaled.Row(0)), 2.0f, 1e-5f);
    ExpectNear(scaled.Row(3), position);
}

TEST(SceneMath, ProjectionMapsNearToZeroAndFarToOne) {
    const Matrix4 p = Matrix4::Projection(90.0f, 0.75f, 2.0f, 100.0f);
    // Half of 90 degrees has tangent 1, so x is scaled by 1. The aspect is height over width, so y
    // is scaled by 1 / 0.75.
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(p.m[1][1], 1.0f / 0.75f, 1e-5f);
    for (float z : {2.0f, 100.0f}) {
        const float clipZ = z * p.m[2][2] + p.m[3][2];
        const float clipW = z * p.m[2][3] + p.m[3][3];
        EXPECT_NEAR(clipZ / clipW, z == 2.0f ? 0.0f : 1.0f, 1e-5f);
    }
}

TEST(SceneMath, ScalingAndProduct) {
    const Matrix4 s = Matrix4::Scaling(2, 3, 4);
    const Matrix4 t = Matrix4::FromPosRot({1, 1, 1}, {});
    // Scaling first takes (1, 1, 1) to (2, 3, 4) and the move to (3, 4, 5). Moving first gives (2,
    // 2, 2), then (4, 6, 8).
    ExpectNear(Transform({1, 1, 1}, Matrix4::Multiply(s, t)), {3, 4, 5});
    ExpectNear(Transform({1, 1, 1}, Matrix4::Multiply(t, s)), {4, 6, 8});
    ExpectNear(Cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}), {0, 0, 1});
}

}  // namespace
