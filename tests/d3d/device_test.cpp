// Device semantics the engine depends on: lost device and reset, defaults after reset, clears,
// render targets and viewports, scenes, buffer draws and the call log.

#include <gtest/gtest.h>

#include "d3d_fixture.h"

namespace {

using d3dtest::DeviceFixture;
using d3dtest::LitVertex;
using d3dtest::TLVertex;

// Exercises the device's state machine: losing and resetting it, clearing, switching targets,
// opening and closing scenes, drawing from buffers and logging calls. The tests use the device the
// fixture created, whose scene is already open, and check both return codes and pixels or depths
// read back. Several calls are expected to fail, and the steps after them rely on the failure
// having left the state as it was. A test that closes the scene opens it again, which keeps the
// EndScene in TearDown paired.
class DeviceTest : public DeviceFixture {};

TEST_F(DeviceTest, LostDeviceReportsLostThenNotResetUntilReset) {
    ASSERT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // The 2 is the number of TestCooperativeLevel calls that still answer DEVICELOST; the third
    // answers DEVICENOTRESET. The Reset tried in between doesn't use one up.
    D3DReference::LoseDevice(device_, 2);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Reset(&params_), D3DERR_DEVICELOST) << "cannot reset while lost";
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present keeps reporting the loss even once the device is ready for a reset, while the draw
    // below reports success.
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu), D3D_OK) << "draws are swallowed";
    // Closes the scene SetUp opened; the BeginScene at the end of the test replaces it after the
    // reset.
    device_->EndScene();

    // Default-pool resources block the reset until they are released.
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
    IDirect3DVertexBuffer8* managed = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(72, 0, d3dtest::kLitVertexFvf, D3DPOOL_MANAGED, &managed), D3D_OK);
    // The render target texture in the default pool is what blocks this. The refused call leaves
    // the device waiting for a reset, so it can be tried again after the release.
    EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    rt->Release();
    // Fog and viewport are moved away from their defaults first; otherwise the checks after the
    // reset would pass without it having restored anything.
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    const D3DVIEWPORT8 small{2, 2, 4, 4, 0.0f, 1.0f};
    device_->SetViewport(&small);
    ASSERT_EQ(device_->Reset(&params_), D3D_OK) << "managed resources survive a reset";
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    managed->Release();

    DWORD value = 0;
    device_->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    // SetUp had turned lighting off, so TRUE shows that the fixture's own states are gone too.
    // Drawing in 2D after a reset needs Set2DStates again.
    device_->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE)) << "back to the platform defaults";
    D3DVIEWPORT8 vp{};
    device_->GetViewport(&vp);
    EXPECT_EQ(vp.Width, kWidth);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

TEST_F(DeviceTest, ClearWithoutRectanglesClearsTheViewport) {
    // Has to run before the smaller viewport is set, or the pixels outside it would not get the
    // black they are compared with.
    Fill(0xFF000000u);
    // Covers x 4 to 9 and y 2 to 4, so (9, 4) is the last pixel inside and (10, 4) and (4, 5) are
    // the first ones outside.
    const D3DVIEWPORT8 vp{4, 2, 6, 3, 0.0f, 1.0f};
    device_->SetViewport(&vp);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    EXPECT_EQ(Pixel(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(9, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(10, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(4, 5), 0xFF000000u);
    // The right and bottom edges are exclusive. Cut with the viewport, just pixel (4, 2) is left.
    const D3DRECT rect{0, 0, 5, 3};  // clipped to the viewport too
    device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    EXPECT_EQ(Pixel(4, 2), 0xFF0000FFu);
    EXPECT_EQ(Pixel(3, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(5, 2), 0xFFFFFFFFu);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 0.25f, 7), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    device_->GetDepthStencilSurface(&depth);
    // Depth reads back as a 24-bit integer without the stencil value: 0.25 * 16777215 + 0.5 cuts
    // down to 4194304.
    EXPECT_EQ(Pixels(depth)[2 * kWidth + 4], static_cast<uint32_t>(0.25 * 0xFFFFFF + 0.5));
    EXPECT_EQ(Pixels(depth)[0], 0u) << "outside the viewport: untouched";
    depth->Release();
}

TEST_F(DeviceTest, RenderTargetsSwitchWithTheirViewportAndDepthRules) {
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* depth = nullptr;
    // Both getters add a reference. The surfaces are kept so that they can be bound again at the
    // end, and are released after that.
    device_->GetRenderTarget(&back);
    device_->GetDepthStencilSurface(&depth);
    IDirect3DSurface8* big = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &big), D3D_OK);
    // The fixture's depth surface is 16x16 and can't serve a 32x32 target.
    EXPECT_EQ(device_->SetRenderTarget(big, depth), D3DERR_INVALIDCALL) << "depth smaller than the target";
    ASSERT_EQ(device_->SetRenderTarget(big, nullptr), D3D_OK);
    // A non-null start value shows that the failing call itself writes null. The pointer is
    // compared but not dereferenced.
    IDirect3DSurface8* none = reinterpret_cast<IDirect3DSurface8*>(1);
    EXPECT_EQ(device_->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
    EXPECT_EQ(none, nullptr);
    D3DVIEWPORT8 vp{};
    device_->GetViewport(&vp);
    // Setting a target resets the viewport to its full size; going back below brings it down to 16
    // again.
    EXPECT_EQ(vp.Width, 32u);
    // With no depth surface bound, a depth clear is an error and not a silent no-op.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    IDirect3DTexture8* plain = nullptr;
    device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain);
    IDirect3DSurface8* plainLevel = nullptr;
    plain->GetSurfaceLevel(0, &plainLevel);
    EXPECT_EQ(device_->SetRenderTarget(plainLevel, nullptr), D3DERR_INVALIDCALL) << "not a render target";
    plainLevel->Release();
    plain->Release();
    // The back buffer returns before big is released, so the device no longer holds it at that
    // point.
    ASSERT_EQ(device_->SetRenderTarget(back, depth), D3D_OK);
    device_->GetViewport(&vp);
    EXPECT_EQ(vp.Width, kWidth);
    big->Release();
    back->Release();
    depth->Release();
}

TEST_F(DeviceTest, ScenesBracketDrawing) {
    // SetUp has already opened a scene, and scenes don't nest.
    EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL) << "already in a scene";
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu), D3DERR_INVALIDCALL) << "drawing outside a scene";
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

TEST_F(DeviceTest, IndexedDrawsReadBuffersFromBaseVertexAndStartIndex) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(LitVertex), D3DUSAGE_WRITEONLY, d3dtest::kLitVertexFvf,
                                          D3DPOOL_MANAGED, &vb),
              D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    LitVertex* v = reinterpret_cast<LitVertex*>(p);
    // Vertices 0 to 3 share one black point, so a draw that ignored the base vertex would cover no
    // pixels and the red checks would fail.
    for (int i = 0; i < 8; ++i) v[i] = {0, 0, 0.5f, 0, 0, -1, 0xFF000000u, 0, 0};
    // Vertices 4..7: a full-screen quad in red.
    v[4] = {-1, 1, 0.5f, 0, 0, -1, 0xFFFF0000u, 0, 0};
    v[5] = {1, 1, 0.5f, 0, 0, -1, 0xFFFF0000u, 0, 0};
    v[6] = {-1, -1, 0.5f, 0, 0, -1, 0xFFFF0000u, 0, 0};
    v[7] = {1, -1, 0.5f, 0, 0, -1, 0xFFFF0000u, 0, 0};
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    // The first six indices are out of range on purpose. A draw that ignored the start index would
    // read them.
    const uint16_t idx[12] = {9, 9, 9, 9, 9, 9, 0, 1, 2, 1, 3, 2};
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();
    device_->SetVertexShader(d3dtest::kLitVertexFvf);
    device_->SetStreamSource(0, vb, sizeof(LitVertex));
    // In this interface the base vertex is set along with the index buffer, not per draw: indices
    // 0 to 3 now mean vertices 4 to 7.
    device_->SetIndices(ib, 4);
    Fill(0);
    // Start index 6 and two triangles use indices 6 to 11, the second half of the buffer.
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 6, 2), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(15, 15), 0xFFFF0000u);
    // Starting at 0 reads index 9, and 9 + 4 = 13 lies beyond the 8 vertices.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "index 9 + base 4 is past the buffer";
    // Three triangles from index 6 need 6 + 9 = 15 indices; the buffer holds 12.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 6, 3), D3DERR_INVALIDCALL)
        << "more indices than the buffer holds";
    // Drawing from user memory unbinds the buffers.
    const TLVertex tl[] = {{0, 0, 0.5f, 1, 0, 0, 0}, {1, 0, 0.5f, 1, 0, 0, 0}, {0, 1, 0.5f, 1, 0, 0, 0}};
    const uint16_t three[] = {0, 1, 2};
    device_->SetVertexShader(d3dtest::kTLVertexFvf);
    device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, three, D3DFMT_INDEX16, tl, sizeof(TLVertex));
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 6, 2), D3DERR_INVALIDCALL);
    // A count of zero shows that the device dropped its references when the draw from user memory
    // unbound the buffers.
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(ib->Release(), 0u);
}

TEST_F(DeviceTest, CallLogRecordsDeviceCalls) {
    // Logging starts after SetUp, so the fixture's own calls are not in the log and the count
    // below starts from zero.
    D3DReference::EnableCallLog(device_, true);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetVertexShader(d3dtest::kLitVertexFvf);
    // Bound as a reference, not copied, so the entries added further down show up in it as well.
    const std::vector<std::string>& log = D3DReference::GetCallLog(device_);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "SetRenderState 7 1");
    // Stage, state and value appear as numbers: stage 0, COLOROP 1, MODULATE 4.
    EXPECT_EQ(log[1], "SetTextureStageState 0 1 4");
    EXPECT_EQ(log[2], "SetVertexShader 0x152");
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    device_->SetTexture(0, t);
    device_->SetTexture(0, nullptr);
    // Textures are logged by object id, so the expected text is built at run time. A null texture
    // appears as #0.
    EXPECT_EQ(log[log.size() - 2], "SetTexture 0 #" + std::to_string(D3DReference::ObjectId(t)));
    EXPECT_EQ(log.back(), "SetTexture 0 #0");
    t->Release();
    D3DReference::ClearCallLog(device_);
    D3DReference::EnableCallLog(device_, false);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    EXPECT_TRUE(D3DReference::GetCallLog(device_).empty());
}

TEST_F(DeviceTest, StatesOutsideTheirRangeAreRefused) {
    EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(172), 0), D3DERR_INVALIDCALL);
    // Stages run from 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(29), 0), D3DERR_INVALIDCALL);
    // A vertex format with a normal but no position is refused.
    EXPECT_EQ(device_->SetVertexShader(D3DFVF_NORMAL), D3DERR_INVALIDCALL);
    DWORD v = 0;
    EXPECT_EQ(device_->SetRenderState(D3DRS_DITHERENABLE, TRUE), D3D_OK) << "stored, no visible effect";
    device_->GetRenderState(D3DRS_DITHERENABLE, &v);
    EXPECT_EQ(v, static_cast<DWORD>(TRUE));
}

}  // namespace
