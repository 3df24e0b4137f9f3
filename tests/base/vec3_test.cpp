// The shared 3-vector: each operation on float and double, and the packed layout files rely on.

#include "platform/base/vec3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// The inputs are small whole numbers, so the float results are exact and EXPECT_EQ will do.
// Cross(a, b) is (2*6 - 3*-5, 3*4 - 1*6, 1*-5 - 2*4) = (27, 6, -13), and the dot product is 4 - 10
// + 18 = 12.
TEST(Vec3, OperationsGiveTheirTextbookResults) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{4, -5, 6};
    const Vec3 sum = a + b;
    const Vec3 difference = a - b;
    const Vec3 scaled = a * 0.5;  // a double scalar scales a float vector
    const Vec3 cross = Cross(a, b);
    EXPECT_EQ(sum.x, 5.0f);
    EXPECT_EQ(sum.y, -3.0f);
    EXPECT_EQ(difference.z, -3.0f);
    EXPECT_EQ(scaled.z, 1.5f);
    EXPECT_EQ(Dot(a, b), 12.0f);
    EXPECT_EQ(cross.x, 27.0f);
    EXPECT_EQ(cross.y, 6.0f);
    EXPECT_EQ(cross.z, -13.0f);
    EXPECT_EQ(Length(Vec3{3, 4, 12}), 13.0f);
    EXPECT_DOUBLE_EQ(Length(Vec3d{2, 3, 6}), 7.0);
}

// Dividing a zero vector by its length would give NaN, so it has to come back unchanged. (0, 3, 4)
// has length 5 and becomes (0, 0.6, 0.8), which binary floats only approximate, hence
// EXPECT_FLOAT_EQ.
TEST(Vec3, NormalisingKeepsAZeroVectorAndScalesTheRest) {
    const Vec3 zero = Normalized(Vec3{0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    const Vec3 unit = Normalized(Vec3{0, 3, 4});
    EXPECT_FLOAT_EQ(unit.y, 0.6f);
    EXPECT_FLOAT_EQ(unit.z, 0.8f);
    EXPECT_DOUBLE_EQ(Normalized(Vec3d{0, 0, -2}).z, -1.0);
    EXPECT_TRUE(IsFinite(unit));
    EXPECT_FALSE(IsFinite(Vec3{0, std::numeric_limits<float>::infinity(), 0}));
}

TEST(Vec3, IsThreePackedFloats) {
    const float stored[3] = {1.5f, -2.0f, 8.0f};
    Vec3 v;
    // Padding or an extra member would break this at compile time, before the memcpy could shift a
    // component.
    static_assert(sizeof v == sizeof stored);
    std::memcpy(&v, stored, sizeof v);
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 8.0f);
}

}  // namespace
