// Rasterization rules: coverage of shared edges, the top-left convention, culling, fill and
// shade modes, perspective correction, near-plane clipping, depth and alpha tests, write mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d3d_fixture.h"

namespace {

using d3dtest::DeviceFixture;
using d3dtest::TLVertex;

// Draws small shapes with known coverage on the fixture's target and compares single pixels, whole
// images or stored depths with values worked out by hand. Most tests follow one path: set render
// states, clear with Fill or Clear, draw with Quad or DrawTL, then read back with Pixel or Pixels.
// The largest test has no expected picture; it draws each scene under several kernel and thread
// configurations and demands that the bytes agree with the first one. The geometry builders use
// fixed seeds and formulas, so a scene is the same on each run. Render states persist between
// draws, so their order matters.
class RasterTest : public DeviceFixture {
protected:
    // Prepares the target for counting hits. With ONE and ONE the source is added to what is
    // there, so a triangle of colour 0x010101 raises each channel by one: a pixel missed stays at
    // 0 and a pixel drawn twice reads 0x020202. The fill comes first so that the count starts from
    // zero.
    void AdditiveCounting() {
        Fill(0);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
};

struct SpanCase {
    float x0, x1;
    int first, last;  // covered pixel columns, last < first for none
};

TEST_F(RasterTest, QuadEdgesFollowPixelCentresAndTheTopLeftRule) {
    const SpanCase cases[] = {
        {-0.5f, 3.5f, 0, 3},   // the -0.5 offset covers exactly W pixels
        {0.0f, 4.0f, 0, 3},    // a centre on the left edge is in, on the right edge out
        {0.5f, 4.5f, 1, 4},
        {0.25f, 0.75f, 1, 0},  // no centre inside
        {2.0f, 3.0f, 2, 2},
        {-0.5f, 15.5f, 0, 15},
    };
    for (const SpanCase& c : cases) {
        Fill(0);
        // The same interval is used for x and y, so one quad checks the left and top edges, which
        // include a centre, together with the right and bottom edges, which leave it out.
        ASSERT_EQ(Quad(c.x0, c.x0, c.x1, c.x1, 0xFFFFFFFFu), D3D_OK);
        // The quad spans the same interval vertically.
        for (int i = 0; i < static_cast<int>(kWidth); ++i) {
            const bool in = i >= c.first && i <= c.last;
            // The row that is probed must itself lie inside the quad, so row c.first is used; an
            // empty interval has no such row, and then row 0 is read and must stay undrawn in each
            // column.
            EXPECT_EQ(Pixel(i, c.first <= c.last ? c.first : 0) == 0xFFFFFFFFu, in && c.first <= c.last)
                << c.x0 << ".." << c.x1 << " column " << i;
            // The same check with x and y exchanged, for the top and bottom edges.
            EXPECT_EQ(Pixel(c.first <= c.last ? c.first : 0, i) == 0xFFFFFFFFu, in && c.first <= c.last)
                << c.x0 << ".." << c.x1 << " row " << i;
        }
    }
}

// A grid of triangles over the whole target with jittered shared vertices: with additive
// blending every pixel must be hit exactly once.
TEST_F(RasterTest, SharedEdgesNeitherGapNorOverlap) {
    // Five cells over 16 pixels make a step of 3.2, so even without jitter most grid lines fall
    // between pixel centres at differing offsets.
    constexpr int kGrid = 5;
    const float step = static_cast<float>(kWidth) / kGrid;
    const float jitters[] = {0.0f, 0.5f, 0.25f, 1.0f / 3.0f, 0.7f};
    // Ten passes: the five jitters with clockwise triangles, then the same five with the winding
    // reversed.
    for (int pass = 0; pass < 2 * 5; ++pass) {
        const float jitter = jitters[pass % 5];
        const bool reversed = pass >= 5;  // counter-clockwise triangles take the other set-up path
        AdditiveCounting();
        std::vector<TLVertex> v;
        uint32_t seed = 12345u;
        for (int j = 0; j <= kGrid; ++j) {
            for (int i = 0; i <= kGrid; ++i) {
                // A linear congruential generator in unsigned arithmetic, which wraps by
                // definition. The seed is reset in each pass, so the passes move the vertices in
                // the same directions and differ only in how far.
                seed = seed * 1664525u + 1013904223u;
                // Only inner vertices move. The outer ring stays on -0.5 and 15.5, so the grid
                // covers the whole target exactly and a pixel with no hit can only be a gap
                // between triangles.
                const bool inner = i > 0 && i < kGrid && j > 0 && j < kGrid;
                // The top byte is mapped to -0.5..0.5. At the largest jitter, 0.7, a vertex moves
                // by at most 0.7 * 0.5 * 3.2 = 1.12 pixels along an axis, before any snapping.
                const float rx = static_cast<float>(seed >> 24) / 255.0f - 0.5f;
                const float ry = static_cast<float>((seed >> 16) & 255) / 255.0f - 0.5f;
                const float dx = inner ? jitter * rx * step : 0.0f;
                const float dy = inner ? jitter * ry * step : 0.0f;
                const float x = -0.5f + i * step + dx, y = -0.5f + j * step + dy;
                // Snap some vertices onto pixel centres to exercise the tie rule.
                const bool snap = (i + j) % 3 == 0 && inner;
                // A snapped vertex sits exactly on a pixel centre, where several triangles meet;
                // the tie rule has to give that pixel to just one of them.
                v.push_back({snap ? std::round(x) : x, snap ? std::round(y) : y, 0.5f, 1.0f, 0x00010101u, 0, 0});
            }
        }
        std::vector<uint16_t> idx;
        for (int j = 0; j < kGrid; ++j) {
            for (int i = 0; i < kGrid; ++i) {
                const uint16_t a = static_cast<uint16_t>(j * (kGrid + 1) + i), b = a + 1;
                const uint16_t c = static_cast<uint16_t>(a + kGrid + 1), d = c + 1;
                // The cell's diagonal alternates like a chessboard, b-c in odd cells and a-d in
                // even ones, so shared edges of both slopes are tested. Both splits list their
                // corners clockwise on screen.
                if ((i + j) % 2) {
                    idx.insert(idx.end(), {a, b, c, b, d, c});
                } else {
                    idx.insert(idx.end(), {a, b, d, a, d, c});
                }
            }
        }
        if (reversed) {
            // Exchanging the last two indices of each triangle turns its winding round and leaves
            // its shape alone.
            for (size_t k = 0; k < idx.size(); k += 3) std::swap(idx[k + 1], idx[k + 2]);
        }
        ASSERT_EQ(DrawTL(v, idx), D3D_OK);
        const std::vector<uint32_t> px = Pixels();
        for (size_t i = 0; i < px.size(); ++i) {
            // Alpha is masked off because only the colour channels carry the count. ASSERT stops
            // at the first wrong pixel, so a broken edge does not report the whole image.
            ASSERT_EQ(px[i] & 0xFFFFFFu, 0x010101u)
                << "jitter " << jitter << (reversed ? " reversed" : "") << " pixel " << i % kWidth << ","
                                                    << i / kWidth;
        }
    }
}

TEST_F(RasterTest, CullModesDropTheirWinding) {
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    // The cull mode names the winding that is dropped: D3DCULL_CCW removes counter-clockwise
    // triangles and leaves the clockwise one. The pixel probed, (2,2), is well inside the
    // triangle, so no edge rule affects the result.
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    const std::vector<TLVertex> tri = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                       {12, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                       {0, 12, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    for (const Case& c : cases) {
        device_->SetRenderState(D3DRS_CULLMODE, c.cull);
        Fill(0);
        DrawTL(tri, {0, 1, 2});  // clockwise on screen
        EXPECT_EQ(Pixel(2, 2) == 0xFFFFFFFFu, c.clockwiseDrawn) << c.cull;
        Fill(0);
        // The same three corners in the other order, so only the winding differs from the draw
        // above.
        DrawTL(tri, {0, 2, 1});
        EXPECT_EQ(Pixel(2, 2) == 0xFFFFFFFFu, c.counterClockwiseDrawn) << c.cull;
    }
}

TEST_F(RasterTest, WireframeDrawsEdgesOnlyAndFlatShadingTakesTheFirstVertex) {
    const std::vector<TLVertex> tri = {{1, 1, 0.5f, 1, 0xFFFF0000u, 0, 0},
                                       {14, 1, 0.5f, 1, 0xFF00FF00u, 0, 0},
                                       {1, 14, 0.5f, 1, 0xFF0000FFu, 0, 0}};
    Fill(0);
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    DrawTL(tri, {0, 1, 2});
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(8, 1), 0xFFFF0000u);
    // (4,4) is inside the triangle but on none of its edges, which run along y = 1, x = 1 and x +
    // y = 15. It must keep the cleared black, which reads back with alpha 0xFF.
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    Fill(0);
    DrawTL(tri, {0, 1, 2});
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    // This pixel lies close to the green vertex at (14,1), yet flat shading must give it the red
    // of the first vertex.
    EXPECT_EQ(Pixel(10, 2), 0xFFFF0000u);
    device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    Fill(0);
    DrawTL(tri, {0, 1, 2});
    // With Gouraud shading (5,5) mixes all three corners: green and blue each weigh (5 - 1) / 13
    // and red the remaining 5/13, about 78, 78 and 98 of 255. The test asks only that no channel
    // is zero.
    const uint32_t mixed = Pixel(5, 5);
    EXPECT_GT(d3dtest::Channel(mixed, 16), 0);
    EXPECT_GT(d3dtest::Channel(mixed, 8), 0);
    EXPECT_GT(d3dtest::Channel(mixed, 0), 0);
}

TEST_F(RasterTest, ColoursAreInterpolatedWithPerspective) {
    // The right edge has a reciprocal w of 0.25 against 1.0 on the left, so it is four times as
    // far away and the black-to-white ramp must bend towards black.
    constexpr float kFarRhw = 0.25f;
    const std::vector<TLVertex> quad = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFF000000u, 0, 0},
                                        {15.5f, -0.5f, 0.5f, kFarRhw, 0xFFFFFFFFu, 0, 0},
                                        {-0.5f, 15.5f, 0.5f, 1.0f, 0xFF000000u, 0, 0},
                                        {15.5f, 15.5f, 0.5f, kFarRhw, 0xFFFFFFFFu, 0, 0}};
    Fill(0);
    DrawTL(quad, {0, 1, 2, 1, 3, 2});
    for (int x : {2, 8, 13}) {
        // The quad starts at -0.5 and is 16 wide, so the centre of column x lies at (x + 0.5) / 16
        // of the way.
        const float t = (static_cast<float>(x) + 0.5f) / 16.0f;
        // Colour times 1/w and 1/w itself are each linear on screen, and their quotient is the
        // colour. For x = 8, t is 0.53125 and the result is 33.9 / 0.602, about 56, where plain
        // linear interpolation would give about 135.
        const float expected = 255.0f * kFarRhw * t / ((1.0f - t) + kFarRhw * t);
        EXPECT_NEAR(d3dtest::Channel(Pixel(x, 8), 16), expected, 1.0) << x;
    }
    // Alike colours stay exactly themselves however steep the perspective.
    for (float farRhw : {0.25f, 1.0e-3f}) {
        // Here the comparison is exact: dividing by the interpolated 1/w must not shift a constant
        // colour by even one step. The alpha of 0x80 reads back as 0xFF from this target.
        const uint32_t colour = 0x80C04020u;
        const std::vector<TLVertex> alike = {{-0.5f, -0.5f, 0.5f, 1.0f, colour, 0, 0},
                                             {15.5f, -0.5f, 0.5f, farRhw, colour, 0, 0},
                                             {-0.5f, 15.5f, 0.5f, 1.0f, colour, 0, 0},
                                             {15.5f, 15.5f, 0.5f, farRhw, colour, 0, 0}};
        Fill(0);
        DrawTL(alike, {0, 1, 2, 1, 3, 2});
        for (int y = 0; y < 16; y += 5) {
            for (int x = 0; x < 16; ++x) EXPECT_EQ(Pixel(x, y), 0xFFC04020u) << farRhw << " " << x << "," << y;
        }
    }
}

TEST_F(RasterTest, NearPlaneClippingKeepsThePartInFront) {
    // A floor below a camera at the origin looking along +z, reaching behind the camera.
    D3DMATRIX proj{};
    const float zn = 0.1f, zf = 100.0f;
    proj._11 = 1.0f;
    proj._22 = 1.0f;
    // These terms send z = zn to depth 0 and z = zf to depth 1, and _34 copies the view-space z
    // into w. A point behind the camera therefore has a negative w.
    proj._33 = zf / (zf - zn);
    proj._34 = 1.0f;
    proj._43 = -zn * zf / (zf - zn);
    device_->SetTransform(D3DTS_PROJECTION, &proj);
    device_->SetVertexShader(d3dtest::kLitVertexFvf);
    // The first two corners lie at z = -10, behind the eye, so both triangles must be cut at the
    // near plane before the division by w; dividing by -10 would throw those corners to the wrong
    // side of the screen.
    const d3dtest::LitVertex floor[] = {{-50, -1, -10, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                                        {50, -1, -10, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                                        {-50, -1, 50, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                                        {50, -1, 50, 0, 1, 0, 0xFFFFFFFFu, 0, 0}};
    const uint16_t idx[] = {0, 1, 2, 1, 3, 2};
    Fill(0);
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, floor,
                                              sizeof(d3dtest::LitVertex)),
              D3D_OK);
    // Row 15 looks down at a slope of 7/8, so it meets the floor at a distance of 8/7, about 1.14,
    // which is beyond the near plane and well inside the floor's width.
    EXPECT_EQ(Pixel(8, 15), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(0, 15), 0xFFFFFFFFu);
    // The horizon is at y = 8, the middle of the target, so rows 0 to 7 look level or upwards and
    // can never meet a floor below the eye.
    EXPECT_EQ(Pixel(8, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(8, 7), 0xFF000000u) << "the horizon stays above the floor";
}

TEST_F(RasterTest, DepthTestUsesEveryCompareFunction) {
    struct Case {
        DWORD func;
        bool nearer, equal, farther;
    };
    // The new depth stands on the left of the comparison and the stored one on the right: LESS
    // passes when the new pixel is nearer.
    const Case cases[] = {
        {D3DCMP_NEVER, false, false, false},   {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},    {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},  {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (const Case& c : cases) {
        device_->SetRenderState(D3DRS_ZFUNC, c.func);
        const float depths[] = {0.25f, 0.5f, 0.75f};
        const bool expected[] = {c.nearer, c.equal, c.farther};
        for (int i = 0; i < 3; ++i) {
            // Clearing before each draw restores the stored depth of 0.5 and a black target, so a
            // white pixel can only come from the quad just drawn.
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
            Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu, depths[i]);
            EXPECT_EQ(Pixel(3, 3) == 0xFFFFFFFFu, expected[i]) << "func " << c.func << " depth " << depths[i];
        }
    }
}

// ALWAYS reads no stored depth: every pixel is drawn over a nearer one, and the depth buffer
// changes only with writes enabled, on wide spans (four at a time) and narrow ones alike.
TEST_F(RasterTest, DepthAlwaysDrawsEveryPixelAndWritesOnlyWhenEnabled) {
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // Depth is stored as z * 0xFFFFFF + 0.5, cut to a whole number: 0.25 gives 4194304, which is
    // 0x400000, and 0.5 gives 8388608, which is 0x800000.
    const uint32_t nearer = 0x400000u, drawn = 0x800000u;  // 0.25 and 0.5 of D24S8's range
    for (const bool write : {false, true}) {
        // The two widths cover columns 0 to 13 and 0 to 2. Column 1 is inside both and column 15
        // is outside both, so the same two probes serve for either.
        for (const float width : {14.0f, 3.0f}) {
            device_->SetRenderState(D3DRS_ZWRITEENABLE, write);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
            // The quad at 0.5 lies behind the cleared 0.25, so LESSEQUAL would reject it; with
            // ALWAYS it has to appear.
            Quad(-0.5f, -0.5f, width - 0.5f, 15.5f, 0xFFFFFFFFu, 0.5f);
            EXPECT_EQ(Pixel(1, 7), 0xFFFFFFFFu) << "write " << write << " width " << width;
            const std::vector<uint32_t> z = Pixels(depth);
            EXPECT_EQ(z[7 * kWidth + 1], write ? drawn : nearer) << "write " << write << " width " << width;
            // A pixel beyond the right edge must keep its old depth; this catches a wide span that
            // writes more columns than it covers.
            EXPECT_EQ(z[7 * kWidth + 15], nearer) << "outside the quad";
        }
    }
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    depth->Release();
}

TEST_F(RasterTest, DepthWritesFollowTheWriteEnable) {
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFF0000u, 0.3f);
    // Green is farther than red, but red stored no depth, so green is compared with the cleared
    // 1.0 and wins.
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF00FF00u, 0.6f);
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // No second clear is needed: the buffer still holds 1.0 because writes were off. Now red
    // stores 0.3 and green at 0.6 fails against it.
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFF0000u, 0.3f);
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF00FF00u, 0.6f);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
    // 0.3 * 16777215 + 0.5 is cut to 5033165, the same rounding as in the other depth tests. The
    // value is red's, since green was rejected and must not have written.
    EXPECT_EQ(Pixels(depth)[0], static_cast<uint32_t>(0.3 * 0xFFFFFF + 0.5));
    depth->Release();
}

// Depths are quantised and compared alike in every format, on wide spans (four pixels at a
// time) and narrow ones (pixel by pixel), up to the top of a 32-bit format.
TEST_F(RasterTest, DepthIsQuantisedAndComparedAlikeInEveryFormat) {
    struct Format {
        D3DFORMAT format;
        double max;
    };
    // Each maximum is the largest number the format's depth bits can hold: 16, 24 and 32 bits all
    // set.
    const Format formats[] = {{D3DFMT_D16, 65535.0}, {D3DFMT_D24S8, 16777215.0}, {D3DFMT_D32, 4294967295.0}};
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* autoDepth = nullptr;
    device_->GetRenderTarget(&back);
    device_->GetDepthStencilSurface(&autoDepth);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    for (const Format& f : formats) {
        IDirect3DSurface8* depth = nullptr;
        ASSERT_EQ(device_->CreateDepthStencilSurface(kWidth, kHeight, f.format, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
        // The colour target stays the same and only the depth buffer is exchanged, so Pixel still
        // reads the picture while Pixels(depth) reads the surface under test.
        device_->SetRenderTarget(back, depth);
        // In the 32-bit format 0.8 and 0.99 give numbers above 2^31, where a signed comparison
        // would put them below smaller depths.
        for (float z : {0.3f, 0.8f, 0.99f}) {
            // The sum is done in double because a float has only 24 significant bits, too few for
            // a 32-bit depth. For 0.3 in D16 it gives 19660.5 + 0.5, which is cut to 19661.
            const auto expected = static_cast<uint32_t>(static_cast<double>(z) * f.max + 0.5);
            for (float right : {15.5f, 3.5f}) {  // spans of 16 pixels, then of 4
                const std::string what = "format " + std::to_string(f.format) + " z " + std::to_string(z) +
                                         " span " + std::to_string(right + 0.5f);
                device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
                device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
                Quad(-0.5f, -0.5f, right, 15.5f, 0xFFFFFFFFu, z);
                // Pixel (2,2) lies in both the 16-pixel and the 4-pixel span.
                EXPECT_EQ(Pixels(depth)[2 * kWidth + 2], expected) << what;
                // Equal passes, a hair nearer passes LESS, the same depth fails it.
                device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
                // The same quad at the same z must produce exactly the stored number again, or
                // EQUAL would fail; the colour changes to blue so that the pass is visible.
                Quad(-0.5f, -0.5f, right, 15.5f, 0xFF0000FFu, z);
                EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu) << what;
                device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
                // At the same depth LESS must reject green, so the pixel stays blue.
                Quad(-0.5f, -0.5f, right, 15.5f, 0xFF00FF00u, z);
                EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu) << what;
                // A step of 0.01 is about 655 units even in D16, far more than the rounding, so
                // green must now pass.
                Quad(-0.5f, -0.5f, right, 15.5f, 0xFF00FF00u, z - 0.01f);
                EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u) << what;
            }
        }
        // This gives up only the test's own reference; the device keeps one for the depth surface
        // it has bound until another is set.
        depth->Release();
    }
    // The fixture's own depth buffer goes back before the two references taken at the start are
    // released.
    device_->SetRenderTarget(back, autoDepth);
    back->Release();
    autoDepth->Release();
}

TEST_F(RasterTest, AlphaTestComparesWithTheReference) {
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The reference is the middle of the three alphas drawn, so each function sees one value below
    // it, one equal and one above.
    device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
    struct Case {
        DWORD func;
        bool passes[3];  // alpha 0x7F, 0x80, 0x81
    };
    const Case cases[] = {
        {D3DCMP_NEVER, {false, false, false}},      {D3DCMP_LESS, {true, false, false}},
        {D3DCMP_EQUAL, {false, true, false}},       {D3DCMP_LESSEQUAL, {true, true, false}},
        {D3DCMP_GREATER, {false, false, true}},     {D3DCMP_NOTEQUAL, {true, false, true}},
        {D3DCMP_GREATEREQUAL, {false, true, true}}, {D3DCMP_ALWAYS, {true, true, true}},
    };
    for (const Case& c : cases) {
        device_->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        Fill(0);
        // The strips cover columns 0 to 4, 5 to 9 and 10 to 15, and the probes at 2, 7 and 12 lie
        // well inside them.
        Quad(-0.5f, -0.5f, 4.5f, 15.5f, 0x7FFFFFFFu);
        Quad(4.5f, -0.5f, 9.5f, 15.5f, 0x80FFFFFFu);
        Quad(9.5f, -0.5f, 15.5f, 15.5f, 0x81FFFFFFu);
        const int xs[] = {2, 7, 12};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Pixel(xs[k], 2), c.passes[k] ? 0xFFFFFFFFu : 0xFF000000u) << "func " << c.func << " alpha "
                                                                                 << 0x7F + k;
        }
    }
}

TEST_F(RasterTest, ColorWriteMaskKeepsMaskedChannels) {
    Fill(0xFF000000u);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu);
    // Red and blue come from the white quad while green keeps the 0x00 of the fill.
    EXPECT_EQ(Pixel(5, 5), 0xFFFF00FFu);
    // An empty mask must write nothing, so the pixel stays magenta although a green quad covers
    // it.
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF00FF00u);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF00FFu);
}

TEST_F(RasterTest, ViewportScissorsPreTransformedGeometry) {
    // The viewport covers columns and rows 4 to 11. The quad is already in screen coordinates, so
    // the viewport does not scale or move it but only cuts it.
    const D3DVIEWPORT8 vp{4, 4, 8, 8, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
    Fill(0xFF0000FFu);  // clears the viewport only
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu);
    const D3DVIEWPORT8 full{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    device_->SetViewport(&full);
    // (3,3) and (12,12) lie just outside the viewport and must show neither the blue fill nor the
    // white quad.
    EXPECT_EQ(Pixel(3, 3), 0xFF000000u);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(11, 11), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
    // 8 + 9 = 17 reaches one column past the 16-pixel target, so the call must be refused.
    const D3DVIEWPORT8 tooBig{8, 8, 9, 8, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetViewport(&tooBig), D3DERR_INVALIDCALL);
}

// Geometry of the drawing-path cases below.
enum class Geometry {
    kPerspective,  // 300 overlapping screen-space triangles with varied 1/w
    kAffine,       // the same triangles with 1/w = 1 (stepped texture coordinates)
    kLitSheet,     // two bumpy 24 x 24-cell sheets in perspective, lit by two lights (set up on every thread)
    kFloor,        // a floor in perspective over the whole wide target, coordinates on both sides of zero
    kTinyGrid,     // triangles of a few pixels each in perspective over the wide target
    kSlivers,      // triangles of a row or two, many covering no pixel centre, across tile edges
};

// The wide target of the floor and tiny-triangle cases: wider than one tile and several tiles
// tall, so triangles and quads meet tile edges in both directions.
constexpr UINT kWideWidth = 320;
constexpr UINT kWideHeight = 96;

std::vector<TLVertex> Floor() {
    // The floor ends half a pixel before the first centre and half a pixel after the last, so it
    // covers each pixel of the wide target. Its top edge is far, with 1/w = 0.05, and its bottom
    // edge near, with 1/w = 1, so the texture shrinks twentyfold towards the top and the mip level
    // changes with it.
    const float w = static_cast<float>(kWideWidth) - 0.5f, h = static_cast<float>(kWideHeight) - 0.5f;
    return {{-0.5f, -0.5f, 0.9f, 0.05f, 0xFFFFFFFFu, -3.3f, -2.7f},
            {w, -0.5f, 0.9f, 0.05f, 0xFFE0C0A0u, 4.7f, -2.7f},
            {-0.5f, h, 0.1f, 1.0f, 0xFFA0C0E0u, -3.3f, 3.1f},
            {w, h, 0.1f, 1.0f, 0xFFFFFFFFu, 4.7f, 3.1f}};
}

// Cells of 3 x 3 pixels (and ragged ones at odd offsets), two triangles each, with depth and
// 1/w varying from cell to cell and texture coordinates that run negative.
std::vector<TLVertex> TinyGrid(std::vector<uint16_t>& idx) {
    std::vector<TLVertex> v;
    // 107 x 33 vertices make 3531, which fits 16-bit indices, and 106 x 32 cells make 6784
    // triangles. At about 3.03 x 3.02 pixels each the cells reach just past 320 x 96.
    constexpr int kCols = 106, kRows = 32;
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i <= kCols; ++i) {
            // The last term moves a vertex right by 0 to 0.32 of a pixel in a repeating pattern,
            // so neighbouring cells meet the pixel centres differently.
            const float x = static_cast<float>(i) * 3.03f - 0.7f + 0.4f * static_cast<float>((i * 7 + j * 3) % 5) / 5.0f;
            const float y = static_cast<float>(j) * 3.02f - 0.6f;
            // 1/w takes seven values between 1 and 1/4.
            const float rhw = 1.0f / (1.0f + static_cast<float>((i * 13 + j * 5) % 7) * 0.5f);
            // The products may spill into higher channels, which only varies the colours; the OR
            // keeps alpha at 0xFF.
            const DWORD color = 0xFF000000u | ((i * 37u) << 16) | ((j * 53u) << 8) | ((i + j) * 11u & 0xFFu);
            v.push_back({x, y, static_cast<float>((i * 3 + j * 11) % 100) / 100.0f, rhw, color,
                         static_cast<float>(i) * 0.37f - 21.0f, static_cast<float>(j) * 0.29f - 5.0f});
        }
    }
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kCols; ++i) {
            const auto a = static_cast<uint16_t>(j * (kCols + 1) + i), c = static_cast<uint16_t>(a + kCols + 1);
            for (uint16_t k : {a, static_cast<uint16_t>(a + 1), c, static_cast<uint16_t>(a + 1),
                               static_cast<uint16_t>(c + 1), c}) {
                idx.push_back(k);
            }
        }
    }
    return v;
}

// Thin triangles in rows of fans over the wide target, from left of it to right of it: heights
// of a third of a row to two and a half rows, so that some cover pixel centres on one row, some
// on two and some on none, with varied depth and 1/w.
std::vector<TLVertex> Slivers(std::vector<uint16_t>& idx) {
    std::vector<TLVertex> v;
    uint32_t seed = 11;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short runs, so the lowest eight are
        // dropped. The 24 bits left also fit a colour without touching alpha.
        return seed >> 8;
    };
    for (int band = 0; band < 80; ++band) {
        const float y = static_cast<float>(band) * 1.22f - 1.3f;
        // Between 0.33 and 2.53 rows. The bands lie 1.22 rows apart, so taller slivers overlap the
        // band below.
        const float height = 0.33f + static_cast<float>(next() % 100) / 45.0f;
        for (int i = 0; i < 70; ++i) {
            const float x = static_cast<float>(i) * 4.7f - 12.3f + static_cast<float>(next() % 50) / 25.0f;
            const float width = 1.0f + static_cast<float>(next() % 300) / 10.0f;
            const float rhw = 1.0f / (1.0f + static_cast<float>(next() % 5) * 0.3f);
            const float z = static_cast<float>(next() % 97) / 97.0f;
            const DWORD color = 0xFF000000u | next();
            // 80 bands of 70 triangles use 16800 vertices, so a 16-bit index is enough. No vertex
            // is shared between triangles.
            const auto base = static_cast<uint16_t>(v.size());
            const float u = static_cast<float>(i) * 0.3f - 4.0f, t = static_cast<float>(band) * 0.2f - 2.0f;
            v.push_back({x, y, z, rhw, color, u, t});
            // The second corner takes the mirrored depth 1 - z, so the slivers tilt and cut
            // through one another, and the depth test has to decide pixel by pixel.
            v.push_back({x + width, y + height * 0.3f, 1.0f - z, rhw * 0.8f, color ^ 0x00FF00FFu, u + 1.5f, t});
            v.push_back({x + width * 0.4f, y + height, z * 0.5f, rhw, color ^ 0x0000FF00u, u, t + 0.7f});
            for (int k = 0; k < 3; ++k) idx.push_back(static_cast<uint16_t>(base + k));
        }
    }
    return v;
}

// Rows name only what they turn on; every other field keeps its default.
struct PathCase {
    // The table of cases names these fields with designated initialisers, which C++ accepts only
    // in the order of declaration, so a field that is added or moved must suit the order the rows
    // use.
    const char* what;
    Geometry geometry;
    bool textured = false;
    DWORD mip = D3DTEXF_NONE;
    DWORD src = 0, dest = 0;  // blending when src is not 0
    bool depth = false;
    DWORD tableFog = D3DFOG_NONE, vertexFog = D3DFOG_NONE;
    bool specular = false;
    bool alphaTest = false;
    DWORD zFunc = D3DCMP_LESSEQUAL;
    bool zWrite = true;
    bool depth16 = false;  // a 16-bit depth buffer instead of 24 bits with stencil
};

// The screen-space triangles: on a 160 x 160 target they cross tiles and reach past the edges;
// texture coordinates on both sides of zero reach both the vector and the scalar addressing.
std::vector<TLVertex> ScatteredTriangles(bool affine) {
    std::vector<TLVertex> v;
    uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    // Each turn adds one vertex and three in a row form a triangle, so the list holds 100
    // triangles.
    for (int i = 0; i < 300; ++i) {
        const float x = static_cast<float>(next() % 200) - 20.0f, y = static_cast<float>(next() % 200) - 20.0f;
        // This number is drawn for both kinds, even when affine then ignores it. Skipping it would
        // shift all later random numbers, and the affine triangles would no longer have the same
        // shapes.
        const float rhw = 1.0f / (1.0f + static_cast<float>(next() % 4));
        // The whole random word is the colour, alpha included, so source-alpha blending and the
        // alpha test meet many different values.
        const DWORD color = next();
        const float u = static_cast<float>(next() % 800) / 100.0f - 2.0f;
        const float t = static_cast<float>(next() % 800) / 100.0f - 2.0f;
        v.push_back({x, y, static_cast<float>(next() % 100) / 100.0f, affine ? 1.0f : rhw, color, u, t});
    }
    return v;
}

// The layout has to match the vertex format set before the sheet is drawn: position, normal,
// diffuse colour, one pair of texture coordinates. Nine fields of four bytes leave no padding, and
// sizeof is passed as the stride.
struct LitVertex {
    float x, y, z, nx, ny, nz;
    DWORD color;
    float u, v;
};

constexpr int kSheetCells = 24;

// Two bumpy layers, the second a little above the first: they cross, and the second half of
// the draw (another thread's run of triangles) blends over the first.
std::vector<LitVertex> LitSheet(std::vector<uint16_t>& idx) {
    constexpr int side = kSheetCells + 1;
    std::vector<LitVertex> v;
    for (int layer = 0; layer < 2; ++layer) {
        // The second layer's indices start after the first layer's 25 x 25 = 625 vertices; both
        // layers together use 1250.
        const auto base = static_cast<uint16_t>(v.size());
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                // Rising away from the eye, so that it fills most of the target.
                const float x = (static_cast<float>(i) / kSheetCells - 0.5f) * 6.0f;
                const float z = static_cast<float>(j) / kSheetCells * 3.0f + 0.5f;
                // The slope 0.8 * z lifts the far end, the sine and cosine make the bumps, and
                // layer shifts the wave by one radian besides raising it by 0.1.
                const float y = 0.2f * std::sin(x * 3.0f + layer) * std::cos(z * 2.0f) - 1.2f + 0.8f * z + 0.1f * layer;
                const float nx = -0.6f * std::cos(x * 3.0f) * std::cos(z * 2.0f), nz = 0.4f * std::sin(x * 3.0f);
                // The normal's y part is 1 before scaling, so the length is at least 1 and the
                // divisions below cannot meet a zero.
                const float len = std::sqrt(nx * nx + 1.0f + nz * nz);
                // The first layer is opaque and the second has alpha 0x80, so with source-alpha
                // blending the order in which they are drawn shows in the picture.
                v.push_back({x, y, z, nx / len, 1.0f / len, nz / len, layer ? 0x80A0C0E0u : 0xFFC0A080u,
                             static_cast<float>(i) / 6.0f, static_cast<float>(j + 3 * layer) / 6.0f});
            }
        }
        for (int j = 0; j < kSheetCells; ++j) {
            for (int i = 0; i < kSheetCells; ++i) {
                // a is the cell's corner in row j and c the one below it in row j + 1, 25 vertices
                // later.
                const auto a = static_cast<uint16_t>(base + j * side + i), c = static_cast<uint16_t>(a + side);
                for (uint16_t k : {a, c, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), c,
                                   static_cast<uint16_t>(c + 1)}) {
                    idx.push_back(k);
                }
            }
        }
    }
    return v;
}

void SetUpLights(IDirect3DDevice8* device) {
    D3DMATRIX proj{};
    proj._11 = 1.0f;
    proj._22 = 1.0f;
    // Near plane 0.1 and far plane 100: z = 0.1 becomes depth 0 and z = 100 becomes depth 1.
    proj._33 = 100.0f / 99.9f;
    proj._34 = 1.0f;
    proj._43 = -0.1f * 100.0f / 99.9f;
    device->SetTransform(D3DTS_PROJECTION, &proj);
    D3DMATERIAL8 m{};
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {1, 1, 1, 1};
    m.Specular = {1, 1, 1, 1};
    m.Power = 8.0f;
    device->SetMaterial(&m);
    for (DWORD i = 0; i < 2; ++i) {
        D3DLIGHT8 l{};
        l.Type = i == 0 ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
        l.Diffuse = {0.6f, 0.5f, 0.4f, 1.0f};
        l.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
        // Both lights get all the fields, but the directional one uses only the direction and the
        // point light only position, range and attenuation. A constant attenuation of 1 means no
        // fading with distance.
        l.Direction = {0.3f, -1.0f, 0.2f};
        l.Position = {0.0f, 1.0f, 2.0f};
        l.Range = 100.0f;
        l.Attenuation0 = 1.0f;
        device->SetLight(i, &l);
        device->LightEnable(i, TRUE);
    }
    device->SetRenderState(D3DRS_AMBIENT, 0x00202020u);
}

// Every pixel has one owner, whether the draw runs on one thread or two and on the SSE2 or the
// AVX2 kernels, the packed late stages compute what the per-pixel ones do and a small
// triangle's levels are the same chosen at once or row by row, so every configuration must draw
// the same bytes.
TEST_F(RasterTest, ResultDoesNotDependOnThreadsOrInstructionSet) {
    constexpr UINT kSize = 160;
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    device_->GetRenderTarget(&back);
    // A mip-mapped texture of varied texels for the textured cases.
    IDirect3DTexture8* texture = nullptr;
    // A level count of 0 asks for the full chain, here seven levels from 64 x 64 down to 1 x 1,
    // and the loop below fills each one.
    ASSERT_EQ(device_->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT lr{};
        texture->LockRect(level, &lr, nullptr, 0);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Pitch counts bytes, so the row is found on a byte pointer before it is used as
            // 32-bit texels.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
            // The texels depend on x, y and the level, so a configuration that picks a
            // neighbouring texel or another level changes the picture. The OR keeps alpha at 0x80
            // or above.
            for (UINT x = 0; x < desc.Width; ++x) row[x] = 0x80000000u | ((x * 0x00050301u) ^ (y * 0x00010709u) ^ (level << 20));
        }
        texture->UnlockRect(level);
    }
    const std::vector<TLVertex> perspective = ScatteredTriangles(false), affine = ScatteredTriangles(true);
    std::vector<uint16_t> scatteredIdx(perspective.size());
    // The scattered vertices are not shared, so the indices simply count up.
    for (size_t i = 0; i < scatteredIdx.size(); ++i) scatteredIdx[i] = static_cast<uint16_t>(i);
    std::vector<uint16_t> sheetIdx;
    const std::vector<LitVertex> sheet = LitSheet(sheetIdx);
    const std::vector<TLVertex> floor = Floor();
    std::vector<uint16_t> tinyIdx;
    const std::vector<TLVertex> tiny = TinyGrid(tinyIdx);
    std::vector<uint16_t> sliverIdx;
    const std::vector<TLVertex> slivers = Slivers(sliverIdx);
    SetUpLights(device_);

    const PathCase cases[] = {
        {.what = "untextured, source alpha", .geometry = Geometry::kPerspective, .src = D3DBLEND_SRCALPHA,
         .dest = D3DBLEND_INVSRCALPHA},
        {.what = "bilinear, point mip, additive", .geometry = Geometry::kPerspective, .textured = true,
         .mip = D3DTEXF_POINT, .src = D3DBLEND_ONE, .dest = D3DBLEND_ONE},
        {.what = "trilinear, depth, source alpha", .geometry = Geometry::kPerspective, .textured = true,
         .mip = D3DTEXF_LINEAR, .src = D3DBLEND_SRCALPHA, .dest = D3DBLEND_INVSRCALPHA, .depth = true},
        {.what = "affine bilinear, opaque, depth", .geometry = Geometry::kAffine, .textured = true, .depth = true},
        {.what = "affine trilinear, additive", .geometry = Geometry::kAffine, .textured = true, .mip = D3DTEXF_LINEAR,
         .src = D3DBLEND_ONE, .dest = D3DBLEND_ONE},
        {.what = "table fog, depth, opaque", .geometry = Geometry::kPerspective, .textured = true,
         .mip = D3DTEXF_POINT, .depth = true, .tableFog = D3DFOG_LINEAR},
        {.what = "table fog, depth, alpha test", .geometry = Geometry::kPerspective, .textured = true, .depth = true,
         .tableFog = D3DFOG_LINEAR, .alphaTest = true},
        {.what = "lit sheet, depth, point mip", .geometry = Geometry::kLitSheet, .textured = true,
         .mip = D3DTEXF_POINT, .depth = true},
        {.what = "lit sheet, specular, vertex fog, trilinear", .geometry = Geometry::kLitSheet, .textured = true,
         .mip = D3DTEXF_LINEAR, .depth = true, .vertexFog = D3DFOG_LINEAR, .specular = true},
        {.what = "lit sheet untextured, exponential table fog, blended", .geometry = Geometry::kLitSheet,
         .src = D3DBLEND_SRCALPHA, .dest = D3DBLEND_INVSRCALPHA, .depth = true, .tableFog = D3DFOG_EXP},
        {.what = "lit sheet, specular, squared exponential fog, alpha test", .geometry = Geometry::kLitSheet,
         .textured = true, .mip = D3DTEXF_POINT, .depth = true, .tableFog = D3DFOG_EXP2, .specular = true,
         .alphaTest = true},
        {.what = "depth ALWAYS without writes, source alpha", .geometry = Geometry::kPerspective, .textured = true,
         .mip = D3DTEXF_POINT, .src = D3DBLEND_SRCALPHA, .dest = D3DBLEND_INVSRCALPHA, .depth = true,
         .zFunc = D3DCMP_ALWAYS, .zWrite = false},
        {.what = "depth ALWAYS with writes, lit sheet, fog", .geometry = Geometry::kLitSheet, .textured = true,
         .mip = D3DTEXF_LINEAR, .depth = true, .tableFog = D3DFOG_LINEAR, .zFunc = D3DCMP_ALWAYS},
        {.what = "perspective floor across tile edges, point mip", .geometry = Geometry::kFloor, .textured = true,
         .mip = D3DTEXF_POINT},
        {.what = "perspective floor across tile edges, trilinear, additive", .geometry = Geometry::kFloor,
         .textured = true, .mip = D3DTEXF_LINEAR, .src = D3DBLEND_ONE, .dest = D3DBLEND_ONE, .depth = true},
        {.what = "tiny triangles, depth, point mip", .geometry = Geometry::kTinyGrid, .textured = true,
         .mip = D3DTEXF_POINT, .depth = true},
        {.what = "tiny triangles, trilinear, vertex fog, source alpha", .geometry = Geometry::kTinyGrid,
         .textured = true, .mip = D3DTEXF_LINEAR, .src = D3DBLEND_SRCALPHA, .dest = D3DBLEND_INVSRCALPHA,
         .depth = true, .vertexFog = D3DFOG_LINEAR},
        {.what = "slivers, depth, point mip", .geometry = Geometry::kSlivers, .textured = true,
         .mip = D3DTEXF_POINT, .depth = true},
        {.what = "slivers, 16-bit depth LESS, source alpha", .geometry = Geometry::kSlivers, .textured = true,
         .mip = D3DTEXF_LINEAR, .src = D3DBLEND_SRCALPHA, .dest = D3DBLEND_INVSRCALPHA, .depth = true,
         .zFunc = D3DCMP_LESS, .depth16 = true},
        {.what = "tiny triangles, 16-bit depth GREATEREQUAL", .geometry = Geometry::kTinyGrid, .textured = true,
         .mip = D3DTEXF_POINT, .depth = true, .zFunc = D3DCMP_GREATEREQUAL, .depth16 = true},
        {.what = "tiny triangles, depth GREATER without writes", .geometry = Geometry::kTinyGrid,
         .textured = true, .mip = D3DTEXF_POINT, .depth = true, .zFunc = D3DCMP_GREATER, .zWrite = false},
        {.what = "slivers untextured, depth GREATER, additive", .geometry = Geometry::kSlivers, .src = D3DBLEND_ONE,
         .dest = D3DBLEND_ONE, .depth = true, .zFunc = D3DCMP_GREATER},
        {.what = "slivers, 16-bit depth NOTEQUAL", .geometry = Geometry::kSlivers, .textured = true,
         .mip = D3DTEXF_POINT, .depth = true, .zFunc = D3DCMP_NOTEQUAL, .depth16 = true},
    };
    // perPixel: a stencil test that passes everything and keeps the stencil, which sends the
    // stages after the combine through their per-pixel loop instead of the packed one.
    // rowLevels: small triangles choose their texture levels row by row instead of all at once.
    struct Config {
        D3DReference::KernelInstructionSet set;
        int threads;
        bool perPixel = false;
        bool rowLevels = false;
    };
    // The call returns the set really in use, so asking for AVX2 also tells whether the processor
    // has it.
    const bool avx2 = D3DReference::SetKernelInstructionSet(D3DReference::KernelInstructionSet::kAvx2) ==
                      D3DReference::KernelInstructionSet::kAvx2;
    if (!avx2) std::printf("This processor has no AVX2: only the SSE2 kernels are compared.\n");
    // Odd counts split rows and triangle runs unevenly; 15 and 64 threads outnumber the target's
    // five tiles, and 64 the lit sheet's triangles per run too.
    std::vector<Config> configs = {{D3DReference::KernelInstructionSet::kSse2, 1},
                                   {D3DReference::KernelInstructionSet::kSse2, 2},
                                   {D3DReference::KernelInstructionSet::kSse2, 1, true},
                                   {D3DReference::KernelInstructionSet::kSse2, 3},
                                   {D3DReference::KernelInstructionSet::kSse2, 5, true},
                                   {D3DReference::KernelInstructionSet::kSse2, 2, false, true}};
    // Without this check the AVX2 rows would run on the other kernels and compare them with
    // themselves.
    if (avx2) {
        configs.push_back({D3DReference::KernelInstructionSet::kAvx2, 1});
        configs.push_back({D3DReference::KernelInstructionSet::kAvx2, 2});
        configs.push_back({D3DReference::KernelInstructionSet::kAvx2, 15});
        configs.push_back({D3DReference::KernelInstructionSet::kAvx2, 64});
        configs.push_back({D3DReference::KernelInstructionSet::kAvx2, 1, false, true});
    }
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    IDirect3DSurface8* wideTarget = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(kWideWidth, kWideHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE,
                                          &wideTarget),
              D3D_OK);
    IDirect3DSurface8* wideDepth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(kWideWidth, kWideHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                 &wideDepth),
              D3D_OK);
    IDirect3DSurface8* wideDepth16 = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(kWideWidth, kWideHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                 &wideDepth16),
              D3D_OK);
    // Render states are passed as DWORDs, and the fog distances and density expect the bits of a
    // float, not its rounded value. The copy by memcpy is the well-defined way to get them.
    auto bits = [](float f) {
        DWORD d;
        std::memcpy(&d, &f, sizeof d);
        return d;
    };
    for (const PathCase& c : cases) {
        const bool wide =
            c.geometry == Geometry::kFloor || c.geometry == Geometry::kTinyGrid || c.geometry == Geometry::kSlivers;
        // There is a 16-bit depth buffer only in the wide size, so a row that asks for one must
        // use a wide geometry.
        ASSERT_TRUE(wide || !c.depth16) << c.what;
        IDirect3DSurface8* const into = wide ? wideTarget : target;
        IDirect3DSurface8* const intoDepth = wide ? (c.depth16 ? wideDepth16 : wideDepth) : depth;
        // A depth surface has to fit its colour target, so the pair is chosen together; cases
        // without depth bind none.
        device_->SetRenderTarget(into, c.depth ? intoDepth : nullptr);
        device_->SetRenderState(D3DRS_ZENABLE, c.depth ? D3DZB_TRUE : D3DZB_FALSE);
        device_->SetRenderState(D3DRS_ZFUNC, c.zFunc);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, c.zWrite);
        // No blend factor has the value 0, which leaves it free to mean that blending is off.
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, c.src != 0);
        device_->SetRenderState(D3DRS_SRCBLEND, c.src);
        device_->SetRenderState(D3DRS_DESTBLEND, c.dest);
        device_->SetRenderState(D3DRS_FOGENABLE, c.tableFog != D3DFOG_NONE || c.vertexFog != D3DFOG_NONE);
        device_->SetRenderState(D3DRS_FOGTABLEMODE, c.tableFog);
        device_->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexFog);
        device_->SetRenderState(D3DRS_FOGCOLOR, 0x00406080u);
        // Linear fog runs from 0.3 to 0.95, so the middle, 0.625, is half fog: (0.95 - 0.625) /
        // 0.65 = 0.5.
        device_->SetRenderState(D3DRS_FOGSTART, bits(0.3f));
        device_->SetRenderState(D3DRS_FOGEND, bits(0.95f));
        device_->SetRenderState(D3DRS_FOGDENSITY, bits(2.0f));
        device_->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
        device_->SetRenderState(D3DRS_ALPHAREF, 0x30);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device_->SetRenderState(D3DRS_LIGHTING, c.geometry == Geometry::kLitSheet);
        // The scattered triangles come in either winding, so culling would remove some of them.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTexture(0, c.textured ? texture : nullptr);
        // Textured cases multiply texel and vertex colour; the others pass the vertex colour
        // through, since no texture is bound.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, c.textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device_->SetTextureStageState(0, D3DTSS_MIPFILTER, c.mip);
        std::vector<std::vector<uint32_t>> images, depths;
        for (const Config& config : configs) {
            D3DReference::SetKernelInstructionSet(config.set);
            D3DReference::SetRasterThreads(config.threads);
            D3DReference::SetSmallTriangleBatching(!config.rowLevels);
            // The stencil belongs to the depth surface, so a case without depth leaves it off and
            // its per-pixel configurations draw like the plain ones.
            device_->SetRenderState(D3DRS_STENCILENABLE, config.perPixel && c.depth);
            // The greater-than tests start from the near plane, so that they pass at first.
            const bool greater = c.zFunc == D3DCMP_GREATER || c.zFunc == D3DCMP_GREATEREQUAL;
            // Each configuration starts from the same colour and depth, because blending and the
            // depth test make the result depend on what was there before.
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | (c.depth ? D3DCLEAR_ZBUFFER : 0), 0xFF204060u,
                           greater ? 0.0f : 1.0f, 0);
            if (c.geometry == Geometry::kLitSheet) {
                // The sheet goes through transform and lighting and so needs its own vertex
                // format, set again in each configuration.
                device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
                ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(sheet.size()),
                                                          static_cast<UINT>(sheetIdx.size() / 3), sheetIdx.data(),
                                                          D3DFMT_INDEX16, sheet.data(), sizeof(LitVertex)),
                          D3D_OK);
            } else if (c.geometry == Geometry::kFloor) {
                ASSERT_EQ(DrawTL(floor, {0, 1, 2, 1, 3, 2}), D3D_OK);
            } else if (c.geometry == Geometry::kTinyGrid) {
                ASSERT_EQ(DrawTL(tiny, tinyIdx), D3D_OK);
            } else if (c.geometry == Geometry::kSlivers) {
                ASSERT_EQ(DrawTL(slivers, sliverIdx), D3D_OK);
            } else {
                ASSERT_EQ(DrawTL(c.geometry == Geometry::kAffine ? affine : perspective, scatteredIdx), D3D_OK);
            }
            images.push_back(Pixels(into));
            if (c.depth) depths.push_back(Pixels(intoDepth));
        }
        // These three settings belong to the library and not to the device's render states, so
        // they are set to fixed values here and the last configuration does not carry over into
        // later tests.
        D3DReference::SetRasterThreads(2);
        D3DReference::SetKernelInstructionSet(D3DReference::KernelInstructionSet::kAvx2);
        D3DReference::SetSmallTriangleBatching(true);
        // The picture is not trivial: the draw covered most of the target (enough to be shared
        // among the threads).
        const size_t changed = static_cast<size_t>(std::count_if(images[0].begin(), images[0].end(),
                                                                 [](uint32_t p) { return p != 0xFF204060u; }));
        EXPECT_GT(changed, images[0].size() / 2) << c.what;
        // Entry 0 is SSE2 on one thread, the reference for the rest, so it must stay first in the
        // list.
        for (size_t i = 1; i < images.size(); ++i) {
            EXPECT_EQ(images[0], images[i]) << c.what << ": configuration " << i << " (" << configs[i].threads
                                            << " threads" << (configs[i].perPixel ? ", per-pixel" : "")
                                            << (configs[i].rowLevels ? ", row-by-row levels" : "")
                                            << ") differs from SSE2 on 1 thread";
        }
        // The depths are compared too, since two runs can show the same colours and still have
        // stored different depths. The list is empty for cases without depth, and then the loop
        // does nothing.
        for (size_t i = 1; i < depths.size(); ++i) {
            EXPECT_EQ(depths[0], depths[i]) << c.what << ": the depth buffer of configuration " << i << " differs";
        }
    }
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device_->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device_->SetTexture(0, nullptr);
    // The fixture's back buffer is bound again before the test's own surfaces are released.
    device_->SetRenderTarget(back, nullptr);
    wideDepth16->Release();
    wideDepth->Release();
    wideTarget->Release();
    depth->Release();
    texture->Release();
    back->Release();
    target->Release();
}

}  // namespace

namespace {

class PrimitiveTest : public d3dtest::DeviceFixture {};

// Strips alternate their winding back to the first triangle's, fans keep it: with
// counter-clockwise culling, a clockwise quad drawn either way covers the whole target.
TEST_F(PrimitiveTest, StripsAndFansKeepTheirWinding) {
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // The corners go in a Z: triangle 0-1-2 is clockwise, but 1-2-3 taken as it stands is
    // counter-clockwise, so it survives the culling only if the strip turns each second triangle
    // round.
    const TLVertex strip[] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                              {15.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                              {-0.5f, 15.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                              {15.5f, 15.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    // A fan goes round the outline, so the last two corners change places; both its triangles,
    // 0-1-3 and 0-3-2 of the strip's corners, are clockwise.
    const TLVertex fan[] = {strip[0], strip[1], strip[3], strip[2]};
    struct Case {
        D3DPRIMITIVETYPE type;
        const TLVertex* vertices;
    };
    for (const Case& c : {Case{D3DPT_TRIANGLESTRIP, strip}, Case{D3DPT_TRIANGLEFAN, fan}}) {
        Fill(0);
        ASSERT_EQ(device_->DrawPrimitiveUP(c.type, 2, c.vertices, sizeof(TLVertex)), D3D_OK);
        const std::vector<uint32_t> px = Pixels();
        // All 256 pixels must be white. Had one triangle been culled, roughly half of them would
        // still be black.
        EXPECT_EQ(std::count(px.begin(), px.end(), 0xFFFFFFFFu), static_cast<long>(kWidth * kHeight)) << c.type;
    }
    // Line lists are refused by this device instead of being drawn.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, strip, sizeof(TLVertex)), D3DERR_INVALIDCALL);
}

TEST_F(PrimitiveTest, PointFillDrawsTheVerticesOnly) {
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
    Fill(0);
    Quad(2.0f, 3.0f, 12.0f, 9.0f, 0xFFFFFFFFu);
    const std::vector<uint32_t> px = Pixels();
    // The two triangles share two corners, which land on the same pixels again, so six vertices
    // leave four points.
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xFFFFFFFFu), 4);
    EXPECT_EQ(Pixel(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(12, 9), 0xFFFFFFFFu);
}

}  // namespace

namespace {

class StencilTest : public d3dtest::DeviceFixture {};

TEST_F(StencilTest, StencilMasksLaterDrawsAndCountsWithItsOperations) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    // REPLACE writes the reference value, 1, wherever a pixel passes; the rest of the target keeps
    // the cleared 0.
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device_->SetRenderState(D3DRS_STENCILREF, 1);
    // With colour writes off the first quad marks the stencil and leaves the picture black, so the
    // colours checked below come from the second quad alone.
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    Quad(-0.5f, -0.5f, 7.5f, 15.5f, 0xFFFFFFFFu);  // stencil 1 on the left half
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0x0F);
    // The reference is still 1, so only the marked left half lets the red quad through.
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFF0000u);
    EXPECT_EQ(Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 3), 0xFF000000u);

    // Failing the depth test runs the z-fail operation; saturating increments stop at 255.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // The stored depth has to stay at 0.25, so that each of the three quads at 0.5 fails the depth
    // test and counts once.
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INCRSAT);
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 254);
    // The stencil goes 254, 255, 255, 255. A wrapping increment would go on to 0 and 1 and fail
    // the EQUAL test below.
    for (int i = 0; i < 3; ++i) Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF00FF00u, 0.5f);
    IDirect3DSurface8* depth = nullptr;
    device_->GetDepthStencilSurface(&depth);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(depth->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL) << "D24S8 is not lockable";
    depth->Release();
    // The surface cannot be locked, so the stencil is read indirectly: a quad that passes only
    // where the value is 255 must show up.
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device_->SetRenderState(D3DRS_STENCILREF, 255);
    // The last quad also lies behind the stored 0.25, so the depth test is set to pass and only
    // the stencil decides.
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF0000FFu, 0.5f);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu) << "254 + 3 saturates at 255";
}

}  // namespace
