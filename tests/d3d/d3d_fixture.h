/*
 * Gives a test a fresh 16x16 device with a scene already open, and fails the test if objects
 * outlive it. SetUp notes the live-object count before it creates anything, and TearDown compares
 * against it after releasing the device and the interface, so a test must release what it creates.
 * Quad builds four vertices and passes them to DrawTL, while Pixels and Pixel read the result
 * back. The helpers share the device's current state, so a test that changes the target or texture
 * stage changes what they draw or read.
 */
#pragma once
// A small windowed reference device and helpers to draw pre-transformed and untransformed
// geometry and read pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d/d3d8.h"
#include "platform/reference/reference.h"

namespace d3dtest {

// Vertex format 0x144: position with rhw, diffuse, one texture pair (28 bytes).
struct TLVertex {
    // Members follow the order the vertex format fixes: 16 bytes of position, 4 of colour, 8 of
    // texture coordinates.
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
constexpr DWORD kTLVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Vertex format 0x152: position, normal, diffuse, one texture pair (36 bytes).
struct LitVertex {
    // 12 + 12 + 4 + 8 = 36 bytes, so a new member would break the stride.
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
    float u, v;
};
constexpr DWORD kLitVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Render states take a DWORD, so a float travels as its bits: 1.0f becomes 0x3F800000. Copying
// avoids the aliasing rules a pointer cast would break.
inline DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

// round(a * b / 255) for channels, the device's modulation.
inline int Mul255(int a, int b) { return static_cast<int>((a * b * 2 + 255) / 510); }

inline int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

class DeviceFixture : public testing::Test {
protected:
    static constexpr UINT kWidth = 16;
    static constexpr UINT kHeight = 16;

    // A failed ASSERT here skips the test body but not TearDown, which is why TearDown checks its
    // pointers for null.
    void SetUp() override {
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        baseline_ = D3DReference::LiveObjectCount();
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        // Kept before CreateDevice, which receives a writable pointer to pp, so params_ holds the
        // values as requested.
        params_ = pp;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_),
                  D3D_OK);
        Set2DStates();
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
    }

    void TearDown() override {
        if (device_) {
            device_->EndScene();
            device_->SetTexture(0, nullptr);
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_) {
            EXPECT_EQ(d3d_->Release(), 0u);
        }
        EXPECT_EQ(D3DReference::LiveObjectCount(), baseline_) << D3DReference::LiveObjectReport();
    }

    // Untextured, unlit, unblended, no depth, no culling: the colour is the vertex colour.
    void Set2DStates() {
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device_->SetVertexShader(kTLVertexFvf);
    }

    // A failed ASSERT leaves only this helper; the calling test carries on.
    void Fill(uint32_t color) { ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK); }

    HRESULT DrawTL(const std::vector<TLVertex>& v, const std::vector<uint16_t>& indices) {
        device_->SetVertexShader(kTLVertexFvf);
        // The division drops leftover indices: 7 of them draw 2 triangles.
        return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(v.size()),
                                               static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                               v.data(), sizeof(TLVertex));
    }

    // A screen quad from (x0, y0) to (x1, y1) with texture coordinates 0..1.
    HRESULT Quad(float x0, float y0, float x1, float y1, DWORD color, float z = 0.5f, float u0 = 0.0f,
                 float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
        const std::vector<TLVertex> v = {{x0, y0, z, 1.0f, color, u0, v0},
                                         {x1, y0, z, 1.0f, color, u1, v0},
                                         {x0, y1, z, 1.0f, color, u0, v1},
                                         {x1, y1, z, 1.0f, color, u1, v1}};
        // The triangles share the diagonal from top right (1) to bottom left (2).
        return DrawTL(v, {0, 1, 2, 1, 3, 2});
    }

    std::vector<uint32_t> Pixels(IDirect3DSurface8* surface = nullptr) {
        IDirect3DSurface8* s = surface;
        if (!s) device_->GetRenderTarget(&s);
        std::vector<uint32_t> pixels;
        D3DReference::ReadSurface(s, &pixels, nullptr, nullptr);
        // GetRenderTarget handed out a reference that must be given back; a surface from the
        // caller stays the caller's.
        if (!surface) s->Release();
        return pixels;
    }

    // Reads the whole target per call, and the index holds only while that target is kWidth wide:
    // (3, 8) is 8 * 16 + 3 = 131.
    uint32_t Pixel(int x, int y) { return Pixels()[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)]; }

    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
    int baseline_ = 0;
};

}  // namespace d3dtest
