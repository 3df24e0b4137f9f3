// Fixed-function vertex lighting (directional and point lights, attenuation and range,
// specular with and without a local viewer, material colour sources, eight lights) and table fog.

#include <gtest/gtest.h>

#include <cmath>

#include "d3d_fixture.h"

namespace {

using d3dtest::DeviceFixture;
using d3dtest::FloatBits;
using d3dtest::LitVertex;

// Checks vertex lighting and fog by drawing one flat-shaded triangle, or a quad for table fog, and
// comparing a pixel with a hand-computed colour. The fixture's plain states are replaced in SetUp
// by lighting that takes its colours from the material. Tests then set a material and lights, and
// DrawFlat clears, draws and returns the pixel. Lights and states stay set between draws, so later
// checks in a test build on the earlier ones.
D3DCOLORVALUE Grey(float v) { return {v, v, v, 1.0f}; }

class LightingTest : public DeviceFixture {
protected:
    void SetUp() override {
        // The base has to run first: it creates the device and turns lighting off, which the next
        // lines override.
        DeviceFixture::SetUp();
        device_->SetRenderState(D3DRS_LIGHTING, TRUE);
        // With this off, the colour in the vertices has no influence and the material alone
        // decides.
        device_->SetRenderState(D3DRS_COLORVERTEX, FALSE);
        device_->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
        device_->SetRenderState(D3DRS_AMBIENT, 0);
        // DrawFlat relies on this format being selected. A call to Quad selects the
        // pre-transformed one instead, whose vertices are not lit.
        device_->SetVertexShader(d3dtest::kLitVertexFvf);
    }

    void Material(float diffuse, float specular = 0.0f, float power = 0.0f) {
        D3DMATERIAL8 m{};
        m.Diffuse = Grey(diffuse);
        // An ambient reflectance of 1.0 lets the global ambient colour through unscaled.
        m.Ambient = Grey(1.0f);
        m.Specular = Grey(specular);
        m.Power = power;
        device_->SetMaterial(&m);
    }

    void Directional(DWORD index, float diffuse, float specular = 0.0f) {
        D3DLIGHT8 l{};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = Grey(diffuse);
        l.Specular = Grey(specular);
        // Shines along +z, straight against the triangle's normal (0, 0, -1). The angle term is 1,
        // so a light adds its colour times the material.
        l.Direction = {0.0f, 0.0f, 1.0f};
        ASSERT_EQ(device_->SetLight(index, &l), D3D_OK);
        ASSERT_EQ(device_->LightEnable(index, TRUE), D3D_OK);
    }

    // A triangle facing the camera whose first vertex is `first`; flat shading shows that
    // vertex's lighting at pixel (9, 12).
    uint32_t DrawFlat(D3DVECTOR first, DWORD color = 0xFFFFFFFFu) {
        // Flat shading uses the first vertex's colour for the whole triangle, so the lighting of
        // the other two doesn't matter.
        device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        // For the first vertex the tests use, (0.5, 0.25), the corners land at (12, 6), (0, 16)
        // and (16, 16), and pixel (9, 12) is well inside. They run counter-clockwise on screen, so
        // the draw depends on the fixture having culling off.
        const LitVertex tri[] = {{first.x, first.y, first.z, 0, 0, -1, color, 0, 0},
                                 {-1, -1, 0.5f, 0, 0, -1, color, 0, 0},
                                 {1, -1, 0.5f, 0, 0, -1, color, 0, 0}};
        Fill(0);
        // EXPECT and not ASSERT, since an ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(LitVertex)), D3D_OK);
        return Pixel(9, 12);
    }
};

TEST_F(LightingTest, DirectionalDiffuseAndGlobalAmbient) {
    Material(0.4f);
    Directional(0, 1.0f);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFF666666u);  // 0.4 * 255 = 102
    device_->SetRenderState(D3DRS_AMBIENT, 0x00333333u);     // + 51 through the ambient material 1.0
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFF999999u);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}, 0xFF123456u), 0xFF123456u) << "unlit takes the vertex colour";
}

TEST_F(LightingTest, PointLightAttenuatesAndStopsAtItsRange) {
    Material(1.0f);
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_POINT;
    l.Diffuse = Grey(1.0f);
    l.Position = {0.5f, 0.25f, -2.0f};
    l.Range = 10.0f;
    // The vertex at z 0.5 is 2.5 away from the light at z -2, and faces it directly. 0.8 * 255 =
    // 204, which is 0xCC.
    l.Attenuation1 = 0.5f;  // 1 / (0.5 * 2.5) = 0.8
    device_->SetLight(0, &l);
    device_->LightEnable(0, TRUE);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFCCCCCCu);
    // The distance of 2.5 is now past the range, and the light drops out entirely. SetLight on an
    // enabled light is enough; it stays enabled.
    l.Range = 2.0f;
    device_->SetLight(0, &l);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFF000000u);
}

TEST_F(LightingTest, SpotLightLightsItsConeOnly) {
    Material(1.0f);
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_SPOT;
    l.Diffuse = Grey(1.0f);
    l.Position = {0.5f, 0.25f, -2.0f};
    l.Direction = {0.0f, 0.0f, 1.0f};
    l.Range = 10.0f;
    l.Attenuation0 = 1.0f;
    l.Falloff = 1.0f;
    // Both cone angles are full angles in radians, so the penumbra ends 0.2, about 11.5 degrees,
    // off the axis.
    l.Theta = 0.2f;
    l.Phi = 0.4f;
    device_->SetLight(0, &l);
    device_->LightEnable(0, TRUE);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFFFFFFFu) << "on the axis";
    // Two units sideways and 2.5 deep. The distance is about 3.2, within the range of 10, so the
    // cone is what cuts the light off.
    l.Position = {-1.5f, 0.25f, -2.0f};  // the vertex is 38.7 degrees off the axis
    device_->SetLight(0, &l);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFF000000u) << "outside the penumbra";
}

TEST_F(LightingTest, SpecularWithAndWithoutLocalViewer) {
    Material(0.2f, 0.4f, 10.0f);
    Directional(0, 1.0f, 1.0f);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFF333333u) << "specular off";
    device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // Without a local viewer the direction to the eye is a constant (0, 0, -1). The half vector
    // then equals the normal, its dot product is 1 and the power of 10 changes nothing.
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFF999999u) << "51 + 102";
    device_->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
    // Half vector between the light (0, 0, -1) and the direction to the eye.
    const float px = 0.5f, py = 0.25f, pz = 0.5f;
    const float len = std::sqrt(px * px + py * py + pz * pz);
    // The eye sits at the origin, so the direction to it is -p / len. Adding the light's (0, 0,
    // -1) gives the half vector before it is normalized.
    float hx = -px / len, hy = -py / len, hz = -pz / len - 1.0f;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    // The sign comes from the normal (0, 0, -1). Here the length of p is 0.75 and ndoth about
    // 0.913; its tenth power is about 0.40, so spec is near 41 and the pixel near 92.
    const float ndoth = -hz / hl;
    const float spec = 0.4f * std::pow(ndoth, 10.0f) * 255.0f;
    const uint32_t got = DrawFlat({px, py, pz});
    EXPECT_NEAR(d3dtest::Channel(got, 16), 51.0f + spec, 1.0f);
    EXPECT_LT(d3dtest::Channel(got, 16), 153);
}

TEST_F(LightingTest, MaterialSourcesTakeVertexColoursWhenColorVertexIsOn) {
    Material(0.4f);
    Directional(0, 1.0f);
    device_->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    // The vertex colour replaces the material's 0.4 entirely; it isn't multiplied with it.
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}, 0xFF336699u), 0xFF336699u);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}, 0xFF336699u), 0xFF666666u);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR2);  // no specular colour: material
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}, 0xFF336699u), 0xFF666666u);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    // The source still says COLOR1, but turning COLORVERTEX off takes precedence and the
    // material's 0.4 is back.
    device_->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}, 0xFF336699u), 0xFF666666u);
}

TEST_F(LightingTest, EightLightsAddUpAndANinthIsIgnored) {
    Material(1.0f);
    for (DWORD i = 0; i < 8; ++i) Directional(i, 0.12f);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFF5F5F5u);  // 0.96 * 255
    Directional(8, 0.12f);
    // Nine lights would add up to 1.08 and saturate at 0xFF, so the unchanged 0xF5 shows that the
    // ninth is left out.
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFF5F5F5u);
    device_->LightEnable(2, FALSE);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFF5F5F5u) << "the ninth takes the freed place";
    device_->LightEnable(8, FALSE);
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFD6D6D6u);  // 0.84 * 255
}

TEST_F(LightingTest, LinearTableFogMixesByDepth) {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Returns to the plain 2D states, as Quad draws pre-transformed vertices and the depth for the
    // fog is then simply their z.
    d3dtest::DeviceFixture::Set2DStates();
    device_->SetRenderState(D3DRS_FOGCOLOR, 0x00FF0000u);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    struct Case {
        bool on;
        float start, end, z;
        uint32_t expected;
    };
    // The factor is (end - z) / (end - start), clamped to 0..1: (0.6 - 0.25) / 0.4 = 0.875. It
    // weights the white quad, so green and blue become 0.875 * 255 = 223, or 0xDF. Red is full in
    // both colours and stays 0xFF.
    const Case cases[] = {
        {false, 0.0f, 1.0f, 0.5f, 0xFFFFFFFFu},
        {true, 0.0f, 1.0f, 0.5f, 0xFFFF8080u},   // half fog: 128 of white + 127 of red
        {true, 0.2f, 0.6f, 0.25f, 0xFFFFDFDFu},  // f = 0.875
        {true, 0.2f, 0.6f, 0.1f, 0xFFFFFFFFu},   // before the start
        {true, 0.2f, 0.6f, 0.9f, 0xFFFF0000u},   // past the end
    };
    for (const Case& c : cases) {
        device_->SetRenderState(D3DRS_FOGENABLE, c.on ? TRUE : FALSE);
        device_->SetRenderState(D3DRS_FOGSTART, FloatBits(c.start));
        device_->SetRenderState(D3DRS_FOGEND, FloatBits(c.end));
        Fill(0);
        Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu, c.z);
        EXPECT_EQ(Pixel(3, 3), c.expected) << c.start << ".." << c.end << " at " << c.z;
    }
}

TEST_F(LightingTest, VertexFogInterpolatesTheFactorOfEachVertex) {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0x00FF0000u);
    // The vertex mode below takes effect only while the table mode is NONE.
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
    device_->SetRenderState(D3DRS_FOGEND, FloatBits(1.0f));
    // Camera-space depth 0.5 at every vertex: half fog.
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFFF8080u);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGEND, FloatBits(0.75f));
    // (0.75 - 0.5) / 0.75 = 1/3, and a third of 255 is 85, or 0x55, in green and blue.
    EXPECT_EQ(DrawFlat({0.5f, 0.25f, 0.5f}), 0xFFFF5555u) << "the table mode takes precedence: f = 1/3";
}

}  // namespace
