// Sampling and texture stage 0: level-of-detail choice with bias and MAXMIPLEVEL, filters,
// addressing, the stage operations, texture-coordinate generation and rendering into the
// lower levels of a render-target texture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "d3d_fixture.h"

namespace {

using d3dtest::DeviceFixture;
using d3dtest::FloatBits;
using d3dtest::LitVertex;

// Blends two packed 32-bit colours one byte at a time, with f as the weight of b in 256ths: 0
// gives a, 256 gives b. The shift drops the fraction instead of rounding, so expected values built
// here are exact only for a sampler that truncates too. With f = 128, 0xFF300000 and 0xFF404040
// give 0xFF382020.
uint32_t LerpChannels(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = (a >> shift) & 255, y = (b >> shift) & 255;
        out |= (((x * (256 - f) + y * f) >> 8) & 255) << shift;
    }
    return out;
}

class TextureTest : public DeviceFixture {
protected:
    // A texture whose every level is one solid colour.
    IDirect3DTexture8* SolidLevels(UINT size, const std::vector<uint32_t>& colors) {
        IDirect3DTexture8* t = nullptr;
        // Asking for 0 levels creates the full chain down to 1 x 1, so the level count follows
        // from the size: 5 levels for 16, 7 for 64. The reference passes to the caller, who must
        // release it.
        EXPECT_EQ(device_->CreateTexture(size, size, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        // One entry of colors is read per level with no bounds check, so the vector must be at
        // least as long as the chain.
        for (UINT i = 0; i < t->GetLevelCount(); ++i) {
            D3DSURFACE_DESC desc{};
            t->GetLevelDesc(i, &desc);
            D3DLOCKED_RECT lr{};
            t->LockRect(i, &lr, nullptr, 0);
            for (UINT y = 0; y < desc.Height; ++y) {
                // Pitch counts bytes and may be larger than Width * 4, so the row address is
                // worked out on a byte pointer before the cast to texels.
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
                for (UINT x = 0; x < desc.Width; ++x) row[x] = colors[i];
            }
            t->UnlockRect(i);
        }
        return t;
    }

    // Makes a texture with a single level from texels in row order, top row first; the vector must
    // hold w * h of them. The caller releases the result.
    IDirect3DTexture8* FromTexels(UINT w, UINT h, const std::vector<uint32_t>& texels) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr{};
        t->LockRect(0, &lr, nullptr, 0);
        for (UINT y = 0; y < h; ++y) {
            // Rows are copied one at a time because the locked pitch need not equal w * 4, while
            // the source rows are packed tightly.
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &texels[y * w], w * 4);
        }
        t->UnlockRect(0);
        return t;
    }

    // Sets stage 0 to output the texel alone, colour and alpha both, so the vertex colour has no
    // influence and a pixel can be compared directly with a texel. Addressing, bias and
    // MAXMIPLEVEL are left as they are; a test that depends on them sets them itself.
    void UseTexture(IDirect3DTexture8* t, DWORD filter, DWORD mip) {
        device_->SetTexture(0, t);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        device_->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        device_->SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
    }
};

// Each level has its own colour, so the pixel read back tells which level was sampled. The level
// is log2 of texels per pixel: 16 texels over 4 pixels give 4:1, hence level 2, before bias and
// clamping.
TEST_F(TextureTest, MipLevelFollowsTheFootprintBiasAndMaxLevel) {
    const std::vector<uint32_t> colors = {0xFF000010u, 0xFF002000u, 0xFF300000u, 0xFF404040u, 0xFF505050u};
    IDirect3DTexture8* t = SolidLevels(16, colors);
    struct Case {
        const char* what;
        float quadSize;  // pixels covering the whole texture (16 texels)
        // With quadSize 16 and uvSpan 0.5, 8 texels stretch over 16 pixels: log2 of 0.5 is -1,
        // which is magnification.
        float uvSpan;
        DWORD mip;
        float bias;
        // Index of the most detailed level that may be used. Level numbers grow as levels shrink,
        // so this acts as a lower bound on the chosen index.
        DWORD maxLevel;
        uint32_t expected;
    };
    // Bias is added to the computed level before rounding: 2 + 0.4 gives level 2, 2 + 0.6 gives
    // level 3, and 2 + 5 is held at level 4, the last of the chain. With linear mip filtering, 2 +
    // 0.5 mixes levels 2 and 3 half and half.
    const Case cases[] = {
        {"4:1 is level 2", 4, 1, D3DTEXF_POINT, 0.0f, 0, colors[2]},
        {"bias -1", 4, 1, D3DTEXF_POINT, -1.0f, 0, colors[1]},
        {"bias +1", 4, 1, D3DTEXF_POINT, 1.0f, 0, colors[3]},
        {"rounds down below .5", 4, 1, D3DTEXF_POINT, 0.4f, 0, colors[2]},
        {"rounds up above .5", 4, 1, D3DTEXF_POINT, 0.6f, 0, colors[3]},
        {"clamps to the last level", 4, 1, D3DTEXF_POINT, 5.0f, 0, colors[4]},
        {"no mip filter stays on top", 4, 1, D3DTEXF_NONE, 0.0f, 0, colors[0]},
        {"max level clamps the detail", 4, 1, D3DTEXF_POINT, 0.0f, 3, colors[3]},
        {"linear between levels", 4, 1, D3DTEXF_LINEAR, 0.5f, 0, LerpChannels(colors[2], colors[3], 128)},
        {"linear on a level", 4, 1, D3DTEXF_LINEAR, 0.0f, 0, colors[2]},
        {"magnification uses the top", 16, 0.5f, D3DTEXF_POINT, 0.0f, 0, colors[0]},
        {"magnification honours max level", 16, 0.5f, D3DTEXF_POINT, 0.0f, 1, colors[1]},
    };
    for (const Case& c : cases) {
        UseTexture(t, D3DTEXF_POINT, c.mip);
        // Stage states are DWORDs, so the float bias travels as its bit pattern; a numeric
        // conversion would turn 0.4 into 0.
        device_->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(c.bias));
        device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, c.maxLevel);
        Fill(0);
        // Pixel centres lie on whole coordinates, so edges at -0.5 and quadSize - 0.5 cover
        // exactly quadSize pixels and keep the texel-to-pixel ratio exact.
        Quad(-0.5f, -0.5f, c.quadSize - 0.5f, c.quadSize - 0.5f, 0xFFFFFFFFu, 0.5f, 0, 0, c.uvSpan, c.uvSpan);
        // Pixel (1, 1) lies inside even the smallest quad of the table, 4 x 4 pixels.
        EXPECT_EQ(Pixel(1, 1), c.expected) << c.what;
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

// The level of detail is computed once per 2 x 2 quad, as hardware does, so a floor in
// perspective changes level only at quad boundaries: the four pixels of every quad read the same
// level. One triangle covers the target (w 10 at the top, falling towards the bottom).
TEST_F(TextureTest, PerspectiveLevelIsChosenPerQuad) {
    const std::vector<uint32_t> colors = {0xFF000010u, 0xFF002000u, 0xFF300000u, 0xFF404040u, 0xFF505050u};
    IDirect3DTexture8* t = SolidLevels(16, colors);
    for (float span : {1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) {
        UseTexture(t, D3DTEXF_POINT, D3DTEXF_POINT);
        Fill(0);
        // The fourth value is 1/w. For span 1.5 the v coordinate moves about 15 texels per pixel
        // at the top edge, close to level 4, and well under one texel per pixel by row 15, level
        // 0. The long edge runs along x + y = 31, so a target of up to 16 x 16 pixels lies wholly
        // inside the triangle.
        const std::vector<d3dtest::TLVertex> v = {{-0.5f, -0.5f, 0.5f, 0.1f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                                  {31.5f, -0.5f, 0.5f, 0.1f, 0xFFFFFFFFu, 2.0f * span, 0.0f},
                                                  {-0.5f, 31.5f, 0.5f, 1.9f, 0xFFFFFFFFu, 0.0f, 2.0f * span / 1.9f}};
        ASSERT_EQ(DrawTL(v, {0, 1, 2}), D3D_OK);
        const std::vector<uint32_t> pixels = Pixels();
        std::vector<uint32_t> seen;
        // Quads start on even rows and columns. The loops step by 2 and compare the other three
        // pixels with the upper left one, which needs an even target width and height.
        for (UINT y = 0; y < kHeight; y += 2) {
            for (UINT x = 0; x < kWidth; x += 2) {
                const uint32_t c = pixels[y * kWidth + x];
                EXPECT_EQ(pixels[y * kWidth + x + 1], c) << "span " << span << " quad " << x << "," << y;
                EXPECT_EQ(pixels[(y + 1) * kWidth + x], c) << "span " << span << " quad " << x << "," << y;
                EXPECT_EQ(pixels[(y + 1) * kWidth + x + 1], c) << "span " << span << " quad " << x << "," << y;
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            }
        }
        // Guards against an empty pass: if the whole target used one level, the comparisons above
        // would succeed without testing any boundary.
        EXPECT_GE(seen.size(), 2u) << "span " << span << ": the floor should cross a level boundary";
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

// The lower row of a quad reuses the level choices of the upper row of the same triangle; a
// draw that starts on a lower row must not take those of the draw before it.
TEST_F(TextureTest, QuadLevelsOfOneDrawAreNotTakenByTheNext) {
    IDirect3DTexture8* big = SolidLevels(64, {0xFF010101u, 0xFF020202u, 0xFF030303u, 0xFF040404u, 0xFF050505u,
                                              0xFF060606u, 0xFF070707u});
    IDirect3DTexture8* small = SolidLevels(16, {0xFF000010u, 0xFF002000u, 0xFF300000u, 0xFF404040u, 0xFF505050u});
    // Builds the same kind of perspective floor as the previous test with a span of 3, but with a
    // movable top edge, so that it can begin on an odd row.
    auto floor = [](float top) {
        return std::vector<d3dtest::TLVertex>{{-0.5f, top, 0.5f, 0.1f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                              {31.5f, top, 0.5f, 0.1f, 0xFFFFFFFFu, 6.0f, 0.0f},
                                              {-0.5f, top + 32.0f, 0.5f, 1.9f, 0xFFFFFFFFu, 0.0f, 6.0f / 1.9f}};
    };
    // The small texture's floor alone, starting on row 1 (the lower row of the first quads).
    UseTexture(small, D3DTEXF_POINT, D3DTEXF_POINT);
    Fill(0);
    // The cleared colour is read back rather than assumed, so the later comparison holds whatever
    // the target stores for a fill of 0.
    const uint32_t background = Pixel(0, 0);
    // With the top edge at 0.5, the centres of row 0 (y = 0) lie outside and row 1 is the first
    // one covered. The first quads therefore have no upper row in this draw from which to take a
    // level.
    ASSERT_EQ(DrawTL(floor(0.5f), {0, 1, 2}), D3D_OK);
    const std::vector<uint32_t> alone = Pixels();
    // The same after a sliver of the big texture's floor on row 0 alone, whose upper-row choices
    // are the last any thread kept.
    Fill(0);
    UseTexture(big, D3DTEXF_POINT, D3DTEXF_POINT);
    // On row 0 the slanted edge is reached only at about x = 42, so the sliver covers that row up
    // to there. At y = 1 it has narrowed to its corner at x = -0.5, left of the first pixel
    // centre, so row 1 stays untouched.
    const std::vector<d3dtest::TLVertex> sliver = {{-0.5f, -0.5f, 0.5f, 0.1f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                                   {63.5f, -0.5f, 0.5f, 0.1f, 0xFFFFFFFFu, 40.0f, 0.0f},
                                                   {-0.5f, 1.0f, 0.5f, 1.9f, 0xFFFFFFFFu, 0.0f, 9.0f}};
    ASSERT_EQ(DrawTL(sliver, {0, 1, 2}), D3D_OK);
    UseTexture(small, D3DTEXF_POINT, D3DTEXF_POINT);
    ASSERT_EQ(DrawTL(floor(0.5f), {0, 1, 2}), D3D_OK);
    const std::vector<uint32_t> after = Pixels();
    for (size_t i = 0; i < alone.size(); ++i) {
        // Only pixels that the lone floor covered are compared; row 0 now holds the sliver and
        // would differ.
        if (alone[i] != background) {
            EXPECT_EQ(after[i], alone[i]) << "pixel " << i % kWidth << "," << i / kWidth;
        }
    }
    // Pixel (0, 1) must have been drawn. This proves that the floor really starts on row 1 and
    // that the loop had something to compare.
    EXPECT_NE(alone[kWidth], background);
    device_->SetTexture(0, nullptr);
    big->Release();
    small->Release();
}

TEST_F(TextureTest, HalfPixelOffsetReproducesTexelsUnderBilinearFiltering) {
    std::vector<uint32_t> texels(16);
    // The largest product, 15 * 0x0F1D2B, still fits in 24 bits, so alpha stays 255 and the 16
    // colours are all different.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F1D2B);
    IDirect3DTexture8* t = FromTexels(4, 4, texels);
    UseTexture(t, D3DTEXF_LINEAR, D3DTEXF_NONE);
    Fill(0);
    // One texel per pixel: pixel x samples at (x + 0.5) / 4, exactly a texel centre, so the
    // bilinear weights of the neighbours are zero and the texel comes back unchanged.
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFFu);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, y), texels[static_cast<size_t>(y * 4 + x)]) << x << "," << y;
    }
    // Magnified 2x, pixel (1, 1) sits a quarter of the way between texel centres 0 and 1.
    Fill(0);
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFFu);
    // A quarter is 64 in 256ths. The blend goes along the rows first and then between them,
    // truncating at each step; the comparison is exact, so the expected value keeps that order.
    EXPECT_EQ(Pixel(1, 1), LerpChannels(LerpChannels(texels[0], texels[1], 64), LerpChannels(texels[4], texels[5], 64),
                                        64));
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(TextureTest, WrapRepeatsAndClampHoldsTheEdge) {
    IDirect3DTexture8* t = FromTexels(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    UseTexture(t, D3DTEXF_POINT, D3DTEXF_NONE);
    struct Case {
        DWORD mode;
        uint32_t expected[4];
    };
    // Coordinate u runs from 0 to 2 over four pixels, with centres at 0.25, 0.75, 1.25 and 1.75.
    // The last two are outside the texture: wrapping reads them as 0.25 and 0.75, clamping holds
    // both at the right texel, and mirroring reads them as 0.75 and 0.25.
    const Case cases[] = {
        {D3DTADDRESS_WRAP, {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}},
        {D3DTADDRESS_CLAMP, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {D3DTADDRESS_MIRROR, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}},
    };
    for (const Case& c : cases) {
        device_->SetTextureStageState(0, D3DTSS_ADDRESSU, c.mode);
        Fill(0);
        Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFFu, 0.5f, 0, 0, 2, 1);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, 0), c.expected[x]) << "mode " << c.mode << " x " << x;
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

// Draws one constant texel with one constant diffuse colour, so each result depends only on the
// operations and arguments. The test uses its own A8R8G8B8 target so that the alpha result can be
// read back as well as the colour.
TEST_F(TextureTest, StageOperationsCombineTheirArguments) {
    const uint32_t tex = 0x80C04020u, dif = 0x40206080u, factor = 0xFF112233u;
    IDirect3DTexture8* t = FromTexels(1, 1, {tex});
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(2, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target), D3D_OK);
    device_->SetRenderTarget(target, nullptr);
    UseTexture(t, D3DTEXF_POINT, D3DTEXF_NONE);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    // Multiplies all four channels with the fixture's own 8-bit product. The table then masks out
    // colour or alpha, since the two halves of a stage can run different operations.
    auto mod = [](uint32_t a, uint32_t b) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8) {
            out |= static_cast<uint32_t>(d3dtest::Mul255(d3dtest::Channel(a, s), d3dtest::Channel(b, s))) << s;
        }
        return out;
    };
    struct Case {
        const char* what;
        DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        uint32_t expected;
    };
    // Subtract, worked through: red is 0xC0 - 0x20 = 0xA0, while green (0x40 - 0x60), blue (0x20 -
    // 0x80) and alpha (diffuse 0x40 - texture 0x80) stop at 0. The complemented factor has alpha
    // 255 - 255 = 0, so that case expects no alpha bits. The temporary register reads as zero:
    // adding it leaves the texture colour, and its complement gives alpha 255.
    const Case cases[] = {
        {"modulate texture diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, (mod(tex, dif) & 0xFFFFFFu) | (tex & 0xFF000000u)},
        {"select texture, diffuse alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2,
         D3DTA_TEXTURE, D3DTA_DIFFUSE, (tex & 0xFFFFFFu) | (dif & 0xFF000000u)},
        {"add saturates", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0xC0E0A0A0u},
        {"texture factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
         D3DTA_TEXTURE, (mod(tex, factor) & 0xFFFFFFu) | (factor & 0xFF000000u)},
        {"current is diffuse on stage 0", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE,
         D3DTA_CURRENT, D3DTA_TEXTURE, (dif & 0xFFFFFFu) | (mod(dif, tex) & 0xFF000000u)},
        {"disabled leaves diffuse", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, dif},
        {"picture fade: colour by diffuse, alpha by factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, (mod(tex, dif) & 0xFFFFFFu) | (mod(tex, factor) & 0xFF000000u)},
        {"subtract floors at zero", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SUBTRACT, D3DTA_DIFFUSE,
         D3DTA_TEXTURE, 0x00A00000u},
        {"complemented arguments", D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
         D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, mod(~tex, dif) & 0xFFFFFFu},
        {"alpha replicated into the colour", D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE,
         D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, (mod(0x80808080u, dif) & 0xFFFFFFu) | (tex & 0xFF000000u)},
        {"cleared temporary register", D3DTOP_ADD, D3DTA_TEMP, D3DTA_TEXTURE, D3DTOP_SELECTARG1,
         D3DTA_TEMP | D3DTA_COMPLEMENT, D3DTA_TEXTURE, 0xFF000000u | (tex & 0xFFFFFFu)},
    };
    // Every case sets all six states, so nothing carries over from the one before and the order of
    // the table does not matter.
    for (const Case& c : cases) {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        Quad(-0.5f, -0.5f, 1.5f, 1.5f, dif);
        EXPECT_EQ(Pixels(target)[0], c.expected) << c.what;
    }
    // No texture bound reads as white: a textured operation draws untextured.
    device_->SetTexture(0, nullptr);
    // White is 255 in each channel, so modulating by it leaves the diffuse colour intact. Alpha
    // comes from the second argument, which makes the whole expected pixel equal to dif.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // The target is not cleared first. It still holds 0xFFC04020 from the last case, which differs
    // from dif, so a draw that wrote nothing would be noticed.
    Quad(-0.5f, -0.5f, 1.5f, 1.5f, dif);
    EXPECT_EQ(Pixels(target)[0], dif);
    IDirect3DSurface8* back = nullptr;
    device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The back buffer becomes the target again before the test drops its reference to the small
    // surface that was being drawn to.
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    target->Release();
    t->Release();
}

// The sphere-map matrix of the shader passes: camera-space x, y in -1..1 to u, v in 0..1.
D3DMATRIX SphereMap() {
    D3DMATRIX m{};
    m._11 = 0.5f;
    // The sign flips y, because camera y points up while v grows downwards: v = 0.5 - 0.5y, so y =
    // -0.2 gives v = 0.6.
    m._22 = -0.5f;
    m._33 = 1.0f;
    // The offsets sit in the fourth row because generated coordinates enter the matrix as (x, y,
    // z, 1). Two-component vertex coordinates take theirs from the third row instead.
    m._41 = 0.5f;
    m._42 = 0.5f;
    m._44 = 1.0f;
    return m;
}

// Works out on the CPU which texel of a 4 x 4 map each normal should hit, then draws with that
// normal and checks that the generated coordinates land there.
TEST_F(TextureTest, GeneratedCoordinatesComeFromTheNormalOrTheReflection) {
    std::vector<uint32_t> texels(16);
    // All 16 texels differ, so the colour identifies the one that was hit. For i = 15 the product
    // is 0x01010100; its top bit falls within the alpha that is already set, which gives
    // 0xFF010100.
    for (size_t i = 0; i < 16; ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i + 1) * 0x00101010u;
    IDirect3DTexture8* t = FromTexels(4, 4, texels);
    UseTexture(t, D3DTEXF_POINT, D3DTEXF_NONE);
    const D3DMATRIX sphere = SphereMap();
    device_->SetTransform(D3DTS_TEXTURE0, &sphere);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // Without a local viewer the eye direction is the same for every vertex, which is what lets a
    // single reflection vector describe the whole triangle.
    device_->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    device_->SetVertexShader(d3dtest::kLitVertexFvf);
    struct Case {
        DWORD generator;
        float nx, ny, nz;
    };
    const Case cases[] = {
        {D3DTSS_TCI_CAMERASPACENORMAL, 0.3f, -0.2f, -0.93f},
        {D3DTSS_TCI_CAMERASPACENORMAL, 0.6f, 0.7f, -0.39f},
        {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, 0.3f, 0.1f, -0.9539f},
        {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, -0.3f, 0.4f, -0.8660254f},
    };
    for (const Case& c : cases) {
        device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.generator);
        float gx = c.nx, gy = c.ny;
        if (c.generator == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) {
            // Non-local viewer: the eye direction is (0, 0, -1); R = 2 (E.N) N - E.
            const float en = -c.nz;
            // E has no x or y part, so the "- E" term vanishes from both components. For the third
            // case E.N is 0.9539 and gx = 2 * 0.9539 * 0.3, about 0.572.
            gx = 2.0f * en * c.nx;
            gy = 2.0f * en * c.ny;
        }
        // Repeats the sphere-map matrix by hand and takes the texel that contains the point. The
        // first case gives u = 0.65 and v = 0.6, thus 2.6 and 2.4 in texels: column 2, row 2,
        // entry 10.
        const int tx = static_cast<int>(std::floor((0.5f * gx + 0.5f) * 4.0f));
        const int ty = static_cast<int>(std::floor((-0.5f * gy + 0.5f) * 4.0f));
        // A single oversized triangle covers the whole -1..1 square. Its three normals are equal,
        // so the generated coordinate is constant and any covered pixel would serve for the check.
        const LitVertex tri[] = {{-1, -1, 0.5f, c.nx, c.ny, c.nz, 0xFFFFFFFFu, 0, 0},
                                 {3, -1, 0.5f, c.nx, c.ny, c.nz, 0xFFFFFFFFu, 0, 0},
                                 {-1, 3, 0.5f, c.nx, c.ny, c.nz, 0xFFFFFFFFu, 0, 0}};
        Fill(0);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(LitVertex)), D3D_OK);
        EXPECT_EQ(Pixel(8, 8), texels[static_cast<size_t>(ty * 4 + tx)])
            << "generator " << c.generator << " texel " << tx << "," << ty;
    }
    // Returns stage 0 to the plain vertex coordinates of set 0, without a matrix.
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device_->SetTexture(0, nullptr);
    t->Release();
}

// Fills level 0 by drawing, then draws each lower level from the one above while the same texture
// is both source and target. This works because every draw reads level i - 1 and writes level i.
TEST_F(TextureTest, RenderingIntoLowerLevelsBuildsABilinearMipChain) {
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
    // 8, 4, 2 and 1 pixels wide: four levels.
    ASSERT_EQ(rt->GetLevelCount(), 4u);
    IDirect3DSurface8* back = nullptr;
    // The current target and depth surface are kept so that both can be put back at the end; the
    // draws into the texture run without a depth surface. Each getter hands over a reference that
    // is released below.
    device_->GetRenderTarget(&back);
    IDirect3DSurface8* depth = nullptr;
    device_->GetDepthStencilSurface(&depth);

    // Level 0: four coloured quadrants.
    IDirect3DSurface8* top = nullptr;
    rt->GetSurfaceLevel(0, &top);
    ASSERT_EQ(device_->SetRenderTarget(top, nullptr), D3D_OK);
    D3DVIEWPORT8 vp{};
    device_->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 8u);
    Fill(0xFF000000u);
    // Red fills the upper left quadrant and green the lower right; the other two keep the black of
    // the fill.
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFF0000u);
    Quad(3.5f, 3.5f, 7.5f, 7.5f, 0xFF00FF00u);
    top->Release();

    UseTexture(rt, D3DTEXF_LINEAR, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // A quad of level i's size covers the whole texture, so the computed level is i itself, the
    // one being written. The bias of -1 moves the read one level up: for i = 2, 8 texels over 2
    // pixels give level 2, and the bias makes it 1.
    device_->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    for (UINT i = 1; i < rt->GetLevelCount(); ++i) {
        IDirect3DSurface8* level = nullptr;
        rt->GetSurfaceLevel(i, &level);
        ASSERT_EQ(device_->SetRenderTarget(level, nullptr), D3D_OK);
        D3DSURFACE_DESC desc{};
        level->GetDesc(&desc);
        device_->GetViewport(&vp);
        EXPECT_EQ(vp.Width, desc.Width) << "SetRenderTarget resets the viewport";
        // Bars levels more detailed than the direct source, so the read stays on level i - 1 even
        // if the computed level came out slightly too low.
        device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, i - 1);
        const float w = static_cast<float>(desc.Width), h = static_cast<float>(desc.Height);
        // At half size each pixel centre falls on the corner shared by four texels of the source
        // level, so bilinear filtering weights them equally and yields their average.
        Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0xFFFFFFFFu);
        level->Release();
    }
    device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    IDirect3DSurface8* l1 = nullptr;
    IDirect3DSurface8* l2 = nullptr;
    IDirect3DSurface8* l3 = nullptr;
    rt->GetSurfaceLevel(1, &l1);
    rt->GetSurfaceLevel(2, &l2);
    rt->GetSurfaceLevel(3, &l3);
    // Level 1 is 4 x 4: entry 0 is the upper left corner, 3 the upper right and 15 the lower
    // right. The quadrant edges fall between its pixels, so no colours have mixed yet. Mixing
    // begins only at the 1 x 1 level, where 255 is halved twice with truncation to 127 and then
    // 63, giving 0xFF3F3F00.
    EXPECT_EQ(Pixels(l1)[0], 0xFFFF0000u);
    EXPECT_EQ(Pixels(l1)[15], 0xFF00FF00u);
    EXPECT_EQ(Pixels(l1)[3], 0xFF000000u);
    const std::vector<uint32_t> p2 = Pixels(l2);
    EXPECT_EQ(p2[0], 0xFFFF0000u);
    EXPECT_EQ(p2[3], 0xFF00FF00u);
    // The last level averages red, black, black and green with truncating weights.
    EXPECT_EQ(Pixels(l3)[0], LerpChannels(LerpChannels(0xFFFF0000u, 0xFF000000u, 128),
                                          LerpChannels(0xFF000000u, 0xFF00FF00u, 128), 128));
    l1->Release();
    l2->Release();
    l3->Release();
    device_->SetTexture(0, nullptr);
    // Restores the saved target and depth before the texture is released, as its last level is
    // still the render target.
    ASSERT_EQ(device_->SetRenderTarget(back, depth), D3D_OK);
    back->Release();
    depth->Release();
    rt->Release();
}

}  // namespace

namespace {

class TextureTransformTest : public d3dtest::DeviceFixture {};

// Two-component coordinates go through the texture matrix as (u, v, 1, 0): the third row
// carries the offset.
TEST_F(TextureTransformTest, PassThroughCoordinatesUseTheThirdRowAsOffset) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr{};
    t->LockRect(0, &lr, nullptr, 0);
    const uint32_t texels[4] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    // The texture has one row, so a single copy is enough and the pitch plays no part.
    std::memcpy(lr.pBits, texels, sizeof texels);
    t->UnlockRect(0);
    device_->SetTexture(0, t);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    // The fourth input component is 0, so an offset placed in _41 would be multiplied away; the
    // third component is 1, which makes _31 the u offset.
    m._31 = 0.5f;  // u + 0.5
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device_->SetVertexShader(d3dtest::kLitVertexFvf);
    // All vertices carry u = 0.1, so the coordinate is constant over the triangle: 0.6 * 4 = 2.4
    // picks texel 2 with the matrix, and 0.1 * 4 = 0.4 picks texel 0 without it.
    const d3dtest::LitVertex tri[] = {{-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0.1f, 0},
                                      {3, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0.1f, 0},
                                      {-1, 3, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0.1f, 0}};
    Fill(0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(d3dtest::LitVertex)), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), texels[2]) << "u = 0.1 + 0.5 picks texel 2";
    // The matrix stays set and only the flag is turned off, so the second draw shows that the
    // offset came from the transform and not from the vertices.
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    Fill(0);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(d3dtest::LitVertex));
    EXPECT_EQ(Pixel(8, 8), texels[0]);
    device_->SetTexture(0, nullptr);
    t->Release();
}

}  // namespace

namespace {

class MipThreadsTest : public d3dtest::DeviceFixture {};

// Rendering one level of a texture from another shares rows between threads only when the
// draw cannot read the level it writes; either way the chain is the same with one or two threads.
TEST_F(MipThreadsTest, MipChainDoesNotDependOnTheNumberOfThreads) {
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(256, 256, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    IDirect3DSurface8* back = nullptr;
    device_->GetRenderTarget(&back);
    device_->SetTexture(0, rt);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // Point mip filtering makes each sample read exactly one level, so the bias alone decides
    // whether that is the level above or the one being written.
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    for (float bias : {-1.0f, 0.0f}) {  // with bias 0 each level reads itself
        device_->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(bias));
        std::vector<uint32_t> results[2];
        for (int threads = 1; threads <= 2; ++threads) {
            // The thread count is set before any drawing of the pass, so level 0 and all the
            // levels below it are rendered with the same number.
            D3DReference::SetRasterThreads(threads);
            IDirect3DSurface8* top = nullptr;
            rt->GetSurfaceLevel(0, &top);
            device_->SetRenderTarget(top, nullptr);
            // The texture is unbound while its top level is drawn and bound again afterwards, so
            // these quads do not have their own target as the source.
            device_->SetTexture(0, nullptr);
            for (int k = 0; k < 16; ++k) {
                // Sixteen strips of 16 pixels reach from -0.5 to 255.5. Neighbours share an edge
                // midway between pixel centres, so each column belongs to exactly one strip.
                const float x = static_cast<float>(k * 16) - 0.5f;
                Quad(x, -0.5f, x + 16.0f, 255.5f, 0xFF000000u | static_cast<uint32_t>(k * 0x0F1F2F));
            }
            device_->SetTexture(0, rt);
            top->Release();
            for (UINT i = 1; i < rt->GetLevelCount(); ++i) {
                IDirect3DSurface8* level = nullptr;
                rt->GetSurfaceLevel(i, &level);
                device_->SetRenderTarget(level, nullptr);
                // For bias 0 this bound does not change the choice: the computed level i is
                // already above i - 1, so the draw reads the level it writes.
                device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, i - 1);
                D3DSURFACE_DESC desc{};
                level->GetDesc(&desc);
                Quad(-0.5f, -0.5f, static_cast<float>(desc.Width) - 0.5f, static_cast<float>(desc.Height) - 0.5f,
                     0xFFFFFFFFu);
                level->Release();
            }
            IDirect3DSurface8* level1 = nullptr;
            rt->GetSurfaceLevel(1, &level1);
            // Level 1, at 128 x 128, is the largest level written by the textured draws and so has
            // the most rows to share between threads. The one-thread result goes to index 0 and
            // the two-thread result to index 1.
            results[threads - 1] = Pixels(level1);
            level1->Release();
        }
        EXPECT_EQ(results[0], results[1]) << "bias " << bias;
    }
    D3DReference::SetRasterThreads(2);
    device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    device_->SetTexture(0, nullptr);
    // The smallest level is still the render target here, so the back buffer is put back before
    // the texture is released.
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    rt->Release();
}

}  // namespace
