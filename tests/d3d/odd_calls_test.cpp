// Odd calls a caller may make one day: rectangles outside or inverted, counts that wrap,
// points near the limits, huge light indices, and fill modes of triangles cut by the near
// plane. Each must fail cleanly or draw exactly what the platform draws.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "d3d_fixture.h"

namespace {

using d3dtest::DeviceFixture;
using d3dtest::LitVertex;

constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kAny = 0x00000001u;  // a pixel that must be drawn, whatever its colour

struct PixelExpect {
    int x, y;
    uint32_t color;  // kBackground: untouched; kAny: drawn
};

struct OddCall {
    std::string name;
    std::function<HRESULT(IDirect3DDevice8*)> call;
    HRESULT expected;
    std::vector<PixelExpect> pixels;
};

// A triangle whose first vertex lies behind the near plane (z < 0 with identity transforms):
// clipping leaves the quad A (8,2), v1 (14,2), v2 (2,14), B (2,8) on the 16 x 16 target, where A
// and B are the cut points. A fan over it has the inner diagonal A-v2 through (5,8); the cut
// edge B-A passes (5,5).
HRESULT DrawNearCutTriangle(IDirect3DDevice8* d, DWORD fill, DWORD shade, DWORD c0, DWORD c1, DWORD c2) {
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, &identity);
    d->SetRenderState(D3DRS_FILLMODE, fill);
    d->SetRenderState(D3DRS_SHADEMODE, shade);
    const LitVertex v[] = {{-0.75f, 0.75f, -0.5f, 0, 0, 1, c0, 0, 0},
                           {0.75f, 0.75f, 0.5f, 0, 0, 1, c1, 0, 0},
                           {-0.75f, -0.75f, 0.5f, 0, 0, 1, c2, 0, 0}};
    d->SetVertexShader(d3dtest::kLitVertexFvf);
    return d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(LitVertex));
}

HRESULT ClearRect(IDirect3DDevice8* d, D3DRECT r) {
    return d->Clear(1, &r, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 0.5f, 0);
}

// Copies a 4 x 4 image surface to the back buffer at `at`.
HRESULT CopyTo(IDirect3DDevice8* d, POINT at) {
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* back = nullptr;
    d->CreateImageSurface(4, 4, D3DFMT_X8R8G8B8, &from);
    d->GetRenderTarget(&back);
    const RECT r{0, 0, 4, 4};
    const HRESULT hr = d->CopyRects(from, &r, 1, back, &at);
    back->Release();
    from->Release();
    return hr;
}

// A 2-index buffer bound with a 3-vertex buffer; a primitive count whose index count wraps at
// 32 bits to 2 passes a 32-bit check of the index buffer's size.
HRESULT DrawWrappedIndexCount(IDirect3DDevice8* d) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    d->CreateVertexBuffer(3 * sizeof(LitVertex), 0, d3dtest::kLitVertexFvf, D3DPOOL_MANAGED, &vb);
    d->CreateIndexBuffer(4, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    d->SetVertexShader(d3dtest::kLitVertexFvf);
    d->SetStreamSource(0, vb, sizeof(LitVertex));
    d->SetIndices(ib, 0);
    const HRESULT hr = d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 0x55555556u);
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
    return hr;
}

HRESULT DrawPastVertexBuffer(IDirect3DDevice8* d) {
    IDirect3DVertexBuffer8* vb = nullptr;
    d->CreateVertexBuffer(3 * sizeof(LitVertex), 0, d3dtest::kLitVertexFvf, D3DPOOL_MANAGED, &vb);
    d->SetVertexShader(d3dtest::kLitVertexFvf);
    d->SetStreamSource(0, vb, sizeof(LitVertex));
    const HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0xFFFFFu);
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();
    return hr;
}

HRESULT SetHugeLight(IDirect3DDevice8* d) {
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Direction = {0.0f, 0.0f, 1.0f};
    return d->SetLight(0xFFFFFFF0u, &l);
}

const std::vector<OddCall>& Cases() {
    static const std::vector<OddCall> cases = {
        {"ClearRectWhollyRightOfTarget", [](IDirect3DDevice8* d) { return ClearRect(d, {100, 2, 200, 6}); }, D3D_OK,
         {{15, 3, kBackground}, {0, 3, kBackground}}},
        {"ClearRectWhollyLeftOfTarget", [](IDirect3DDevice8* d) { return ClearRect(d, {-100, 2, -50, 6}); },
         D3D_OK, {{0, 0, kBackground}}},
        {"ClearRectInverted", [](IDirect3DDevice8* d) { return ClearRect(d, {10, 2, 2, 6}); }, D3D_OK,
         {{5, 3, kBackground}, {10, 3, kBackground}}},
        {"ClearRectPartlyOutsideIsClipped", [](IDirect3DDevice8* d) { return ClearRect(d, {-5, 14, 3, 40}); }, D3D_OK,
         {{0, 15, 0xFFFFFFFFu}, {2, 14, 0xFFFFFFFFu}, {3, 14, kBackground}, {0, 13, kBackground}}},
        {"IndexCountWrappingAt32Bits", DrawWrappedIndexCount, D3DERR_INVALIDCALL, {}},
        {"PrimitiveCountPastTheVertexBuffer", DrawPastVertexBuffer, D3DERR_INVALIDCALL, {}},
        {"PrimitiveCountAboveTheDeviceLimit",
         [](IDirect3DDevice8* d) {
             const LitVertex v[3] = {};
             d->SetVertexShader(d3dtest::kLitVertexFvf);
             return d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0x55555556u, v, sizeof(LitVertex));
         },
         D3DERR_INVALIDCALL, {}},
        {"CopyRectsPointNearLongMax", [](IDirect3DDevice8* d) { return CopyTo(d, {INT_MAX - 2, 0}); },
         D3DERR_INVALIDCALL, {}},
        {"CopyRectsPointNearLongMaxDown", [](IDirect3DDevice8* d) { return CopyTo(d, {0, INT_MAX - 1}); },
         D3DERR_INVALIDCALL, {}},
        {"CopyRectsInside", [](IDirect3DDevice8* d) { return CopyTo(d, {12, 12}); }, D3D_OK,
         {{11, 11, kBackground}}},
        {"SetLightHugeIndex", SetHugeLight, D3DERR_INVALIDCALL, {}},
        {"LightEnableHugeIndex", [](IDirect3DDevice8* d) { return d->LightEnable(0xFFFFFFF0u, TRUE); },
         D3DERR_INVALIDCALL, {}},
        {"LightEnableHighestIndex", [](IDirect3DDevice8* d) { return d->LightEnable(4095, TRUE); }, D3D_OK, {}},
        {"FlatShadingTakesTheCutAwayFirstVertex",
         [](IDirect3DDevice8* d) {
             return DrawNearCutTriangle(d, D3DFILL_SOLID, D3DSHADE_FLAT, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu);
         },
         D3D_OK, {{8, 6, 0xFFFF0000u}, {4, 10, 0xFFFF0000u}, {12, 3, 0xFFFF0000u}}},
        {"WireframeDrawsOnlyTheOriginalEdges",
         [](IDirect3DDevice8* d) {
             return DrawNearCutTriangle(d, D3DFILL_WIREFRAME, D3DSHADE_GOURAUD, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
         },
         D3D_OK, {{11, 2, kAny}, {8, 8, kAny}, {2, 11, kAny}, {5, 8, kBackground}, {5, 5, kBackground}}},
        {"PointFillDrawsOnlyTheOriginalVertices",
         [](IDirect3DDevice8* d) {
             return DrawNearCutTriangle(d, D3DFILL_POINT, D3DSHADE_GOURAUD, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
         },
         D3D_OK, {{14, 2, kAny}, {2, 14, kAny}, {8, 2, kBackground}, {2, 8, kBackground}}},
    };
    return cases;
}

class OddCallTest : public DeviceFixture, public testing::WithParamInterface<OddCall> {};

TEST_P(OddCallTest, FailsCleanlyOrDrawsExactly) {
    const OddCall& c = GetParam();
    Fill(kBackground);
    ASSERT_EQ(c.call(device_), c.expected);
    const std::vector<uint32_t> pixels = Pixels();
    for (const PixelExpect& p : c.pixels) {
        const uint32_t got = pixels[static_cast<size_t>(p.y) * kWidth + static_cast<size_t>(p.x)];
        if (p.color == kAny) {
            EXPECT_NE(got, kBackground) << "(" << p.x << ", " << p.y << ") should be drawn";
        } else {
            EXPECT_EQ(got, p.color) << "(" << p.x << ", " << p.y << ")";
        }
    }
    // Nothing outside the target was touched: a later full clear still works and the device is sane.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(15, 15), 0xFF123456u);
}

INSTANTIATE_TEST_SUITE_P(Device, OddCallTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<OddCall>& info) { return info.param.name; });

}  // namespace
