// Triangle set-up: the rows a set-up triangle fills are exactly the pixel centres inside its
// three edges, a sliver between two pixel columns is dropped for solid fill only, and the
// attribute planes are the plain three-point formula, bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/reference/pipeline/rasterizer.h"

namespace {

using D3DReference::PixelState;
using D3DReference::Rasterizer;
using D3DReference::ScreenVertex;
using D3DReference::TriangleSetup;

struct Point {
    float x, y;
};

struct SetupCase {
    const char* what;
    Point a, b, c;
    bool betweenColumns = false;  // no pixel column within its box
};

// A 320 x 96 scissor 16 pixels from the target's corner, so that triangles reach past every
// side of it; tiles are 256 x 32.
constexpr int kX0 = 16, kY0 = 16, kX1 = 336, kY1 = 112;

const SetupCase kCases[] = {
    {.what = "tiny", .a = {20.2f, 20.1f}, .b = {22.9f, 20.4f}, .c = {21.0f, 22.8f}},
    {.what = "sliver between two rows", .a = {20.0f, 20.2f}, .b = {40.0f, 20.4f}, .c = {30.0f, 20.9f}},
    {.what = "sliver between two columns", .a = {20.2f, 20.0f}, .b = {20.9f, 40.0f}, .c = {20.4f, 30.0f},
     .betweenColumns = true},
    {.what = "sliver on one row", .a = {20.0f, 19.7f}, .b = {60.0f, 20.1f}, .c = {35.0f, 20.6f}},
    {.what = "sliver on two rows", .a = {18.3f, 19.6f}, .b = {70.0f, 20.2f}, .c = {40.0f, 21.3f}},
    {.what = "diagonal sliver missing every centre", .a = {20.6f, 20.4f}, .b = {29.6f, 21.4f}, .c = {29.7f, 21.45f}},
    {.what = "edges through pixel centres", .a = {20.0f, 20.0f}, .b = {24.0f, 20.0f}, .c = {20.0f, 24.0f}},
    {.what = "left of and above the scissor", .a = {-40.5f, -30.0f}, .b = {30.0f, 18.5f}, .c = {-10.0f, 60.0f}},
    {.what = "across tile edges", .a = {250.3f, 40.2f}, .b = {290.8f, 47.9f}, .c = {262.1f, 81.4f}},
    {.what = "past the right and bottom", .a = {300.0f, 100.0f}, .b = {400.0f, 90.0f}, .c = {350.0f, 200.0f}},
    {.what = "huge", .a = {-90000.0f, -80000.0f}, .b = {95000.0f, 30.0f}, .c = {40.0f, 99000.0f}},
    {.what = "near the coordinate limit", .a = {-1040000.0f, 20.0f}, .b = {1040000.0f, 21.5f}, .c = {30.0f, 50.0f}},
    {.what = "steep", .a = {100.1f, 16.0f}, .b = {100.9f, 111.0f}, .c = {99.2f, 60.0f}},
};

PixelState Scissor(DWORD fill) {
    PixelState ps;
    ps.x0 = kX0;
    ps.y0 = kY0;
    ps.x1 = kX1;
    ps.y1 = kY1;
    ps.cull = D3DCULL_NONE;
    ps.fill = fill;
    return ps;
}

ScreenVertex Vertex(Point p, float z, float rhw, float seed) {
    ScreenVertex v{};
    v.x = p.x;
    v.y = p.y;
    v.z = z;
    v.rhw = rhw;
    for (int k = 0; k < D3DReference::kAttrCount; ++k) v.attr[k] = seed * static_cast<float>(k + 1) - 3.7f * z;
    return v;
}

bool Inside(const TriangleSetup& t, int x, int y) {
    for (int e = 0; e < 3; ++e) {
        if (256 * (int64_t{t.edgeA[e]} * x + int64_t{t.edgeB[e]} * y) + t.edgeC[e] <= 0) return false;
    }
    return true;
}

// The first and last covered column of row y by testing every column, last < first for none.
void CoveredColumns(const TriangleSetup& t, int y, int& first, int& last) {
    first = kX1;
    last = kX0 - 1;
    for (int x = kX0; x < kX1; ++x) {
        if (!Inside(t, x, y)) continue;
        first = std::min(first, x);
        last = x;
    }
}

TEST(TriangleSetup, RowsCoverExactlyThePixelCentresInside) {
    // The same triangles once in each winding; wireframe sets up every triangle with an area.
    for (const SetupCase& c : kCases) {
        for (bool flip : {false, true}) {
            const ScreenVertex v0 = Vertex(c.a, 0.2f, 1.0f, 0.5f), v1 = Vertex(flip ? c.c : c.b, 0.4f, 0.5f, 0.7f),
                               v2 = Vertex(flip ? c.b : c.c, 0.9f, 0.25f, 1.1f);
            TriangleSetup outline{};
            const bool outlined = Rasterizer::Setup(Scissor(D3DFILL_WIREFRAME), v0, v1, v2, outline);
            TriangleSetup t{};
            const bool set = Rasterizer::Setup(Scissor(D3DFILL_SOLID), v0, v1, v2, t);
            int covered = 0;
            if (outlined) {
                for (int y = outline.yMin; y <= outline.yMax; ++y) {
                    int first = 0, last = 0;
                    CoveredColumns(outline, y, first, last);
                    covered += last >= first ? last - first + 1 : 0;
                }
            }
            // Solid fill may keep a triangle that covers no centre (it fills nothing), never
            // drop one that covers some; a sliver between two columns it drops.
            EXPECT_TRUE(set || covered == 0) << c.what << (flip ? ", flipped" : "");
            EXPECT_TRUE(!c.betweenColumns || (outlined && !set)) << c.what << (flip ? ", flipped" : "");
            if (!set) continue;
            for (int y = t.yMin; y <= t.yMax; ++y) {
                int first = 0, last = 0;
                CoveredColumns(t, y, first, last);
                int lo = 1, hi = 0;
                const bool any = D3DReference::RowExtent(t, y, kX0, kX1 - 1, lo, hi);
                EXPECT_EQ(any, last >= first) << c.what << ", row " << y;
                if (any) {
                    EXPECT_EQ(lo, first) << c.what << ", row " << y;
                    EXPECT_EQ(hi, last) << c.what << ", row " << y;
                }
            }
        }
    }
}

// The plane of one attribute through three points, as written out by hand.
struct Plane {
    float base, ddx, ddy;
};

Plane PlaneThrough(const float* p, float a0, float a1, float a2) {
    const float d1x = p[0], d1y = p[1], d2x = p[2], d2y = p[3];
    const float invDet = 1.0f / (d1x * d2y - d2x * d1y);
    const float da1 = a1 - a0, da2 = a2 - a0;
    return {a0, (da1 * d2y - da2 * d1y) * invDet, (da2 * d1x - da1 * d2x) * invDet};
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TriangleSetup, AttributePlanesAreTheThreePointFormulaBitForBit) {
    struct Shading {
        const char* what;
        float rhw[3];
    };
    const Shading shadings[] = {{"affine", {1.0f, 1.0f, 1.0f}}, {"perspective", {1.0f, 0.37f, 0.11f}}};
    for (const SetupCase& c : kCases) {
        for (const Shading& s : shadings) {
            const ScreenVertex v[3] = {Vertex(c.a, 0.2f, s.rhw[0], 0.53f), Vertex(c.b, 0.47f, s.rhw[1], 0.71f),
                                       Vertex(c.c, 0.93f, s.rhw[2], 1.13f)};
            TriangleSetup t{};
            // Wireframe: every triangle with an area is set up, covered centres or not.
            if (!Rasterizer::Setup(Scissor(D3DFILL_WIREFRAME), v[0], v[1], v[2], t)) continue;
            const bool perspective = s.rhw[0] != s.rhw[1];
            ASSERT_EQ(t.perspective, perspective) << c.what;
            // The set-up may have swapped the last two vertices for its winding: find its order
            // from the reference point and the snapped positions.
            auto snap = [](float f) { return static_cast<float>(std::llrint(static_cast<double>(f) * 256.0)) / 256.0f; };
            ASSERT_EQ(t.refX, snap(v[0].x)) << c.what;
            bool matched = false;
            for (bool swapped : {false, true}) {
                const ScreenVertex& p1 = swapped ? v[2] : v[1];
                const ScreenVertex& p2 = swapped ? v[1] : v[2];
                const float d[4] = {
                    static_cast<float>(std::llrint(p1.x * 256.0) - std::llrint(v[0].x * 256.0)) / 256.0f,
                    static_cast<float>(std::llrint(p1.y * 256.0) - std::llrint(v[0].y * 256.0)) / 256.0f,
                    static_cast<float>(std::llrint(p2.x * 256.0) - std::llrint(v[0].x * 256.0)) / 256.0f,
                    static_cast<float>(std::llrint(p2.y * 256.0) - std::llrint(v[0].y * 256.0)) / 256.0f};
                const Plane z = PlaneThrough(d, v[0].z, p1.z, p2.z);
                if (!SameBits(z.ddx, t.dzdx) || !SameBits(z.ddy, t.dzdy)) continue;
                const Plane q = PlaneThrough(d, v[0].rhw, p1.rhw, p2.rhw);
                EXPECT_TRUE(SameBits(q.base, t.q0) && SameBits(q.ddx, t.dqdx) && SameBits(q.ddy, t.dqdy)) << c.what;
                for (int k = 0; k < D3DReference::kAttrCount; ++k) {
                    const float w0 = perspective ? v[0].rhw : 1.0f, w1 = perspective ? p1.rhw : 1.0f,
                                w2 = perspective ? p2.rhw : 1.0f;
                    const Plane a = PlaneThrough(d, v[0].attr[k] * w0, p1.attr[k] * w1, p2.attr[k] * w2);
                    EXPECT_TRUE(SameBits(a.ddx, t.dadx[k]) && SameBits(a.ddy, t.dady[k])) << c.what << ", " << k;
                    // Constant colours take the vertex's own value in perspective.
                    if (!t.constantColors || k > D3DReference::kAttrSpecularB) {
                        EXPECT_TRUE(SameBits(a.base, t.a0[k])) << c.what << ", " << s.what << ", attribute " << k;
                    }
                }
                EXPECT_TRUE(SameBits(z.base, t.z0)) << c.what;
                matched = true;
                break;
            }
            EXPECT_TRUE(matched) << c.what << ", " << s.what << ": the depth plane is neither order's";
        }
    }
}

// Whole-number colours alike at the three vertices need no per-pixel conversion; a colour off
// by a fraction, or outside 0..255, does.
TEST(TriangleSetup, AlikeWholeColoursAreConstantInPerspective) {
    struct ColourCase {
        const char* what;
        float value;
        float other;  // at the third vertex
        bool constant;
    };
    const ColourCase cases[] = {
        {.what = "alike whole", .value = 200.0f, .other = 200.0f, .constant = true},
        {.what = "zero", .value = 0.0f, .other = 0.0f, .constant = true},
        {.what = "full", .value = 255.0f, .other = 255.0f, .constant = true},
        {.what = "fraction", .value = 200.5f, .other = 200.5f, .constant = false},
        {.what = "past full", .value = 256.0f, .other = 256.0f, .constant = false},
        {.what = "negative", .value = -1.0f, .other = -1.0f, .constant = false},
        {.what = "one vertex differs", .value = 10.0f, .other = 11.0f, .constant = false},
    };
    for (const ColourCase& c : cases) {
        for (int k = D3DReference::kAttrDiffuseR; k <= D3DReference::kAttrSpecularB; ++k) {
            ScreenVertex v[3] = {Vertex({20, 20}, 0.1f, 1.0f, 0), Vertex({40, 22}, 0.2f, 0.5f, 0),
                                 Vertex({25, 40}, 0.3f, 0.25f, 0)};
            for (ScreenVertex& x : v) {
                for (int j = D3DReference::kAttrDiffuseR; j <= D3DReference::kAttrSpecularB; ++j) x.attr[j] = 128.0f;
                x.attr[k] = c.value;
            }
            v[2].attr[k] = c.other;
            TriangleSetup t{};
            ASSERT_TRUE(Rasterizer::Setup(Scissor(D3DFILL_SOLID), v[0], v[1], v[2], t));
            EXPECT_EQ(t.constantColors, c.constant) << c.what << ", attribute " << k;
        }
    }
}

}  // namespace
