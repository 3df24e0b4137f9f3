// Lights in camera space, as both devices light with them.

#include <gtest/gtest.h>

#include "platform/d3d/view_space_light.h"

namespace {

// Feeds lights and simple view matrices to LightInViewSpace and checks that positions are moved
// while directions are only turned and brought to unit length. The matrices keep the translation
// in the fourth row, as Direct3D's row vectors need.
D3DMATRIX Translation(float x, float y, float z) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DLIGHT8 Light(D3DVECTOR position, D3DVECTOR direction) {
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_SPOT;
    l.Position = position;
    l.Direction = direction;
    return l;
}

TEST(ViewSpaceLight, TheViewMovesThePositionButNotTheDirection) {
    // The direction has length 2, so the result shows both that it is normalised and that the
    // translation leaves it alone.
    const D3DVertex::ViewSpaceLight v =
        D3DVertex::LightInViewSpace(Light({1, 2, 3}, {0, 0, 2}), Translation(10, 20, 30));
    EXPECT_EQ(v.position.x, 11.0f);
    EXPECT_EQ(v.position.y, 22.0f);
    EXPECT_EQ(v.position.z, 33.0f);
    EXPECT_EQ(v.direction.x, 0.0f);
    EXPECT_EQ(v.direction.y, 0.0f);
    EXPECT_EQ(v.direction.z, 1.0f);
}

TEST(ViewSpaceLight, ADirectionComesOutOfUnitLength) {
    // The length of (3, 0, 4) is 5, which gives 0.6 and 0.8.
    const D3DVertex::ViewSpaceLight v = D3DVertex::LightInViewSpace(Light({}, {3, 0, 4}), Translation(0, 0, 0));
    EXPECT_FLOAT_EQ(v.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(v.direction.z, 0.8f);
}

// A point light carries no direction: it must stay zero, not become the NaN of 0/0.
TEST(ViewSpaceLight, AZeroDirectionStaysZero) {
    const D3DVertex::ViewSpaceLight v = D3DVertex::LightInViewSpace(Light({}, {0, 0, 0}), Translation(5, 5, 5));
    EXPECT_EQ(v.direction.x, 0.0f);
    EXPECT_EQ(v.direction.y, 0.0f);
    EXPECT_EQ(v.direction.z, 0.0f);
}

}  // namespace
