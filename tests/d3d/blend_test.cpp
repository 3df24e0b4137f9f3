// Blending: every factor with the ADD operation, on a target with destination alpha.

#include <gtest/gtest.h>

#include <algorithm>

#include "d3d_fixture.h"

namespace {

using d3dtest::Channel;
using d3dtest::DeviceFixture;
using d3dtest::Mul255;

// Draws a solid quad over a cleared target for pairs of blend factors and compares one pixel with
// a result computed on the CPU. Expected splits both packed colours into channels, takes the
// source and destination weights from Factor and packs the clamped sums again. The tests set the
// factors as render states on the fixture's device, draw, then read back with Pixels or Pixel. The
// clear has to come before each quad, because the previous quad replaced the destination colour.
// Tests that switch the render target bind the back buffer again before they release their own.
struct Rgba {
    int r, g, b, a;
};

// The packed order is ARGB with alpha in the top byte: 0x9040C0F0 gives r 64, g 192, b 240, a 144.
Rgba Split(uint32_t c) { return {Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24)}; }

// The blend factor as the platform defines it, per channel.
Rgba Factor(DWORD f, Rgba s, Rgba d) {
    switch (f) {
        case D3DBLEND_ZERO: return {0, 0, 0, 0};
        case D3DBLEND_ONE: return {255, 255, 255, 255};
        case D3DBLEND_SRCCOLOR: return s;
        case D3DBLEND_INVSRCCOLOR: return {255 - s.r, 255 - s.g, 255 - s.b, 255 - s.a};
        case D3DBLEND_SRCALPHA: return {s.a, s.a, s.a, s.a};
        case D3DBLEND_INVSRCALPHA: return {255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a};
        case D3DBLEND_DESTALPHA: return {d.a, d.a, d.a, d.a};
        case D3DBLEND_INVDESTALPHA: return {255 - d.a, 255 - d.a, 255 - d.a, 255 - d.a};
        case D3DBLEND_DESTCOLOR: return d;
        case D3DBLEND_INVDESTCOLOR: return {255 - d.r, 255 - d.g, 255 - d.b, 255 - d.a};
        case D3DBLEND_SRCALPHASAT: {
            // With source alpha 144 and destination alpha 96 this is min(144, 159) = 144. The
            // alpha channel keeps the full weight of 255.
            const int f2 = std::min(s.a, 255 - d.a);
            return {f2, f2, f2, 255};
        }
    }
    // Reached by values without a case above. Expected replaces the two BOTH values before it
    // calls here, so they don't end up with this weight.
    return {255, 255, 255, 255};
}

uint32_t Expected(DWORD srcBlend, DWORD destBlend, uint32_t src, uint32_t dst) {
    const Rgba s = Split(src), d = Split(dst);
    if (srcBlend == D3DBLEND_BOTHSRCALPHA) {
        srcBlend = D3DBLEND_SRCALPHA;
        destBlend = D3DBLEND_INVSRCALPHA;
    } else if (srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
        srcBlend = D3DBLEND_INVSRCALPHA;
        destBlend = D3DBLEND_SRCALPHA;
    }
    const Rgba fs = Factor(srcBlend, s, d), fd = Factor(destBlend, s, d);
    // Both products are rounded on their own before the clamped sum. Red 64 over 160 with weights
    // 144 and 111 gives 36 + 70 = 106.
    auto ch = [](int sv, int sf, int dv, int df) { return std::min(255, Mul255(sv, sf) + Mul255(dv, df)); };
    return (static_cast<uint32_t>(ch(s.a, fs.a, d.a, fd.a)) << 24) |
           (static_cast<uint32_t>(ch(s.r, fs.r, d.r, fd.r)) << 16) |
           (static_cast<uint32_t>(ch(s.g, fs.g, d.g, fd.g)) << 8) | static_cast<uint32_t>(ch(s.b, fs.b, d.b, fd.b));
}

class BlendTest : public DeviceFixture {};

TEST_F(BlendTest, EveryFactorPairMatchesTheBlendEquation) {
    IDirect3DSurface8* target = nullptr;
    // The fixture's back buffer is X8R8G8B8 and stores no alpha, so the DESTALPHA factors need a
    // target that does.
    ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(target, nullptr), D3D_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    const DWORD factors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,
                             D3DBLEND_INVSRCCOLOR,  D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA,
                             D3DBLEND_DESTALPHA,    D3DBLEND_INVDESTALPHA, D3DBLEND_DESTCOLOR,
                             D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT};
    // The channels of both colours all differ, so a factor taken from the wrong channel or the
    // wrong colour changes the result.
    const uint32_t src = 0x9040C0F0u, dst = 0x60A02010u;
    for (DWORD sf : factors) {
        for (DWORD df : factors) {
            if (df == D3DBLEND_SRCALPHASAT) continue;  // a source-only factor
            device_->SetRenderState(D3DRS_SRCBLEND, sf);
            device_->SetRenderState(D3DRS_DESTBLEND, df);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET, dst, 1.0f, 0);
            Quad(-0.5f, -0.5f, 3.5f, 3.5f, src);
            // Index 5 is pixel (1, 1) of the 4x4 target.
            EXPECT_EQ(Pixels(target)[5], Expected(sf, df, src, dst)) << "src " << sf << " dest " << df;
        }
    }
    for (DWORD both : {D3DBLEND_BOTHSRCALPHA, D3DBLEND_BOTHINVSRCALPHA}) {
        device_->SetRenderState(D3DRS_SRCBLEND, both);
        // If ONE were used here, red would be 36 + 160 = 196 for BOTHSRCALPHA and not 106.
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);  // overridden
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, dst, 1.0f, 0);
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, src);
        EXPECT_EQ(Pixels(target)[5], Expected(both, D3DBLEND_ONE, src, dst)) << "both " << both;
    }
    IDirect3DSurface8* back = nullptr;
    device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Unbinds the target before its last release, so that the live-object count in TearDown can
    // return to the baseline.
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    target->Release();
}

TEST_F(BlendTest, AdditiveBlendSaturates) {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Fill(0xFF80F010u);
    // Red is 0x80 + 0x90 and green 0xF0 + 0x20, both 0x110 and clamped to 0xFF; blue stays below
    // the limit at 0x10 + 0x1F = 0x2F.
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF90201Fu);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFF2Fu);
}

TEST_F(BlendTest, SixteenBitTargetsKeepWhatTheFormatHolds) {
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &rt), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    rt->GetSurfaceLevel(0, &level);
    ASSERT_EQ(device_->SetRenderTarget(level, nullptr), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0F0F0Fu, 1.0f, 0);
    // 0x0F in 5 bits is 1 -> 8, in 6 bits 3 -> 12.
    EXPECT_EQ(Pixels(level)[0], 0xFF080C08u);
    // The source alpha of 0x80 leaves no trace: this test doesn't enable blending, and R5G6B5 has
    // no alpha bits, so the pixel reads back opaque.
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0x80FFFFFFu);
    EXPECT_EQ(Pixels(level)[0], 0xFFFFFFFFu);
    IDirect3DSurface8* back = nullptr;
    device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    level->Release();
    rt->Release();
}

}  // namespace
