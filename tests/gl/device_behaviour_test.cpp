// What the GPU device does besides drawing alike: device loss and Reset, the program cache,
// validation, and no allocation on the draw path.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "gl/gl_compare.h"
#include "gl/gl_scenes.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_functions.h"

namespace {
// Replaces the heap operators to count allocations, then drives the GPU-backed Direct3D 8 device
// through loss, recovery, refused calls and read-back. GlDeviceTest makes a fresh 32x32 device in
// SetUp and routes its presented frames into presenter_; a test draws, presents, and checks return
// codes or pixels. g_allocations is shared by the whole process, so a test reads it before and
// after a stretch and compares the difference. What a test creates must be unbound and released
// before TearDown, which expects both reference counts to reach 0.
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation of the process, so a test can watch a stretch of draws. Every form
// of new and delete is replaced, so each pair meets the same allocator.
namespace {
// Returns null on failure and leaves the reaction to the caller: the throwing forms of new turn
// null into bad_alloc, the nothrow forms hand it on. A failed request is counted too.
void* Counted(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which the throwing forms would take for exhausted memory, so a
    // request for nothing asks for one byte.
    return std::malloc(size ? size : 1);
}
void* CountedAligned(std::size_t size, std::align_val_t align) {
    ++g_allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes at alignment 16 give (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = CountedAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = CountedAligned(size, align)) return p;
    throw std::bad_alloc();
}
// The replaced new is malloc underneath; GCC sees only the standard pairing when it inlines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The size and alignment passed to these forms can be ignored: free takes blocks from malloc and
// from aligned_alloc alike.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace gltest {
namespace {

class GlDeviceTest : public testing::Test {
protected:
    // A skip or failed assertion leaves SetUp early and keeps the test body from running, but
    // TearDown still runs. That is why both pointers start as null and are tested there.
    void SetUp() override {
        std::string why;
        if (!GlReady(&why)) GTEST_SKIP() << "no OpenGL context: " << why;
        // The GPU kind is chosen just around Direct3DCreate8 and put back before the assertion can
        // return, so later tests do not inherit it. CreateDevice runs after the switch and relies
        // on d3d_ having kept its kind.
        ChooseDevice(DeviceKind::Gl);
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        ChooseDevice(DeviceKind::Reference);
        ASSERT_NE(d3d_, nullptr);
        params_.BackBufferWidth = 32;
        params_.BackBufferHeight = 32;
        params_.BackBufferFormat = D3DFMT_X8R8G8B8;
        params_.BackBufferCount = 1;
        params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params_.Windowed = TRUE;
        params_.EnableAutoDepthStencil = TRUE;
        params_.AutoDepthStencilFormat = D3DFMT_D24S8;
        // CreateDevice takes a writable pointer and may fill in fields, so it gets a copy; params_
        // stays as written for later Reset calls.
        D3DPRESENT_PARAMETERS pp = params_;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
                  D3D_OK);
        D3DOutput::SetPresenter(&presenter_);
    }

    void TearDown() override {
        D3DOutput::SetPresenter(nullptr);
        if (device_) {
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_) {
            EXPECT_EQ(d3d_->Release(), 0u);
        }
    }

    // Presents the drawn frame and reads one pixel from the presenter's copy, stored row by row:
    // (5, 5) at width 32 is element 5 * 32 + 5 = 165. The discard swap effect does not keep the
    // back buffer's contents, so call this once per drawn frame.
    uint32_t PresentedPixel(int x, int y) {
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return presenter_.Pixels()[static_cast<size_t>(y) * presenter_.Width() + static_cast<size_t>(x)];
    }

    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
    D3DOutput::HeadlessPresenter presenter_;
};

TEST_F(GlDeviceTest, ALostContextAnswersLostThenNotResetUntilReset) {
    // The expectations show how the 2 is spent: two TestCooperativeLevel calls answer lost and the
    // third answers not reset. Present and Reset in between also answer lost but use up no step.
    D3DGl::LoseContext(device_, 2);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = params_;
    EXPECT_EQ(device_->Reset(&pp), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    pp = params_;
    ASSERT_EQ(device_->Reset(&pp), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // The device draws again after the reset.
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
    device_->EndScene();
    EXPECT_EQ(PresentedPixel(5, 5), 0xFF123456u);
}

// The headless context is asked to be lost on a GPU reset: without that the driver never
// reports one, and a reset would go on drawing into a dead context.
TEST_F(GlDeviceTest, TheHeadlessContextHearsOfGpuResets) {
    if (!D3DGl::ContextReportsResets()) {
        // Only a driver without robust contexts may refuse; Mesa's (the test machines') grants it.
        const char* renderer = reinterpret_cast<const char*>(D3DGl::Gl().GetString(GL_RENDERER));
        ASSERT_EQ(std::strstr(renderer ? renderer : "", "llvmpipe"), nullptr) << "llvmpipe offers robust contexts";
        GTEST_SKIP() << "the driver makes no context that is lost on a reset: " << renderer;
    }
    GLint strategy = 0;
    D3DGl::Gl().GetIntegerv(D3DGl::kGlResetNotificationStrategy, &strategy);
    EXPECT_EQ(static_cast<GLenum>(strategy), D3DGl::kGlLoseContextOnReset);
}

GLenum GuiltyReset() { return 0x8253; }  // GL_GUILTY_CONTEXT_RESET

// A reset the driver reports is a lost device: the next Reset makes everything again.
TEST_F(GlDeviceTest, AResetTheDriverReportsIsALostDevice) {
    D3DGl::GlFunctions& gl = D3DGl::Gl();
    // Swapping one pointer in the shared table reaches the device's own status checks. The checks
    // before the table is put back use EXPECT, which does not return on failure, so it is restored
    // even when they fail.
    const D3DGl::GlFunctions saved = gl;
    gl.GetGraphicsResetStatus = GuiltyReset;
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    gl = saved;
    // The driver's own query is back, yet the answer is not D3D_OK: the device has remembered the
    // loss and waits for Reset.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS pp = params_;
    ASSERT_EQ(device_->Reset(&pp), D3D_OK);
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF654321u, 1.0f, 0);
    device_->EndScene();
    EXPECT_EQ(PresentedPixel(3, 3), 0xFF654321u);
}

// A real loss takes every GL object with it: after Reset the device makes its programs, ring and
// arrays again and sends the managed texture and buffer from its memory copies.
TEST_F(GlDeviceTest, AfterARealContextLossResetDrawsTheSamePixels) {
    IDirect3DTexture8* texture = MakeTexture(device_, 16, D3DFMT_A8R8G8B8, 0, Pattern);
    ASSERT_NE(texture, nullptr);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(TLVertex), 0, kTLVertexFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    const TLVertex quad[4] = {{2, 2, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {30, 4, 0.5f, 1, 0xC0FF8040u, 1, 0},
                              {3, 29, 0.5f, 1, 0x80FFFFFFu, 0, 1}, {28, 30, 0.5f, 1, 0xFF40FF80u, 1, 1}};
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    // Draws one quad from the vertex buffer and one through Quad, both textured and blended. An
    // empty result means that Present did not answer D3D_OK, which the check during the loss
    // relies on.
    auto frame = [&] {
        std::vector<uint32_t> pixels;
        device_->BeginScene();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0);
        States2D(device_);
        ModulateTexture(device_);
        device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetTexture(0, texture);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetStreamSource(0, vb, sizeof(TLVertex));
        device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        const DWORD corners[4] = {0x80FF0000u, 0x8000FF00u, 0x800000FFu, 0x80FFFFFFu};
        Quad(device_, 8.0f, 8.0f, 24.0f, 24.0f, corners, 0.25f, 0.25f, 0.75f, 0.75f);
        device_->EndScene();
        device_->SetTexture(0, nullptr);
        device_->SetStreamSource(0, nullptr, 0);
        if (device_->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK) pixels = presenter_.Pixels();
        return pixels;
    };
    const std::vector<uint32_t> before = frame();
    ASSERT_EQ(before.size(), 32u * 32u);

    // Unlike LoseContext with a count, this loss does not wear off with polling: the answer stays
    // lost and Reset fails until RestoreContextForTest.
    D3DGl::DestroyContextForTest(device_);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_TRUE(frame().empty());  // frames are skipped while lost
    D3DPRESENT_PARAMETERS pp = params_;
    EXPECT_EQ(device_->Reset(&pp), D3DERR_DEVICELOST);
    D3DGl::RestoreContextForTest();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    pp = params_;
    ASSERT_EQ(device_->Reset(&pp), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // Read after Reset and before drawing: a program first compiled by a draw would raise the
    // count during frame() and fail the comparison.
    const int compiled = D3DGl::ProgramsCompiled();
    const std::vector<uint32_t> after = frame();
    EXPECT_EQ(D3DGl::ProgramsCompiled(), compiled);  // all made again at Reset
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
    EXPECT_EQ(differing, 0);
    vb->Release();
    texture->Release();
}

TEST_F(GlDeviceTest, ResetIsRefusedWhileDefaultPoolResourcesLive) {
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    // With 0 there is no stretch of lost answers, so Reset is refused for the live default-pool
    // texture and not for the loss. The state stays not reset, and Reset succeeds once target is
    // released.
    D3DGl::LoseContext(device_, 0);
    D3DPRESENT_PARAMETERS pp = params_;
    EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    pp = params_;
    EXPECT_EQ(device_->Reset(&pp), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(GlDeviceTest, RepeatedStatesCompileNoNewProgram) {
    device_->BeginScene();
    States2D(device_);
    SolidQuad(device_, 0.0f, 0.0f, 16.0f, 16.0f, 0xFFFF0000u);
    // Taken after one draw. The loop then alternates blending off with SELECTARG1 and blending on
    // with MODULATE; neither pairing may add a program.
    const int compiled = D3DGl::ProgramsCompiled();
    for (int i = 0; i < 4; ++i) {
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 2);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, i % 2 ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        SolidQuad(device_, 0.0f, 0.0f, 16.0f, 16.0f, 0xFF00FF00u);
    }
    device_->EndScene();
    EXPECT_EQ(D3DGl::ProgramsCompiled(), compiled);
}

TEST_F(GlDeviceTest, DrawsAllocateNothingOnceWarm) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64 * sizeof(TLVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kTLVertexFvf,
                                          D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    const TLVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {16, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                              {0, 16, 0.5f, 1, 0xFFFFFFFFu, 0, 1}, {16, 16, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    // Draws from the buffer, from indexed user memory and from plain user memory. Even frames lock
    // with DISCARD, odd ones with NOOVERWRITE; the odd ones rewrite the same bytes, so vertices
    // still in use do not change.
    auto frame = [&](int i) {
        device_->BeginScene();
        States2D(device_);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 2);
        BYTE* data = nullptr;
        vb->Lock(0, sizeof quad, &data, i % 2 ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD);
        std::memcpy(data, quad, sizeof quad);
        vb->Unlock();
        device_->SetStreamSource(0, vb, sizeof(TLVertex));
        device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad, sizeof(TLVertex));
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TLVertex));
        device_->EndScene();
        device_->Present(nullptr, nullptr, nullptr, nullptr);
    };
    // Frames are read back but handed to nobody: the presenter's own copy is not the device's.
    D3DOutput::SetPresenter(nullptr);
    // Frames 0, 1 and 2 pass through both lock flags and both blend settings, so one-time growth
    // happens before the count is taken.
    for (int i = 0; i < 3; ++i) frame(i);
    const long before = g_allocations.load();
    for (int i = 0; i < 20; ++i) frame(i);
    EXPECT_EQ(g_allocations.load() - before, 0);
    device_->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

TEST_F(GlDeviceTest, IndicesPastTheVertexBufferAreRefused) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(3 * sizeof(TLVertex), 0, kTLVertexFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    const uint16_t indices[3] = {0, 1, 7};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    device_->BeginScene();
    States2D(device_);
    device_->SetStreamSource(0, vb, sizeof(TLVertex));
    device_->SetIndices(ib, 0);
    // The buffer holds vertices 0 to 2 and the call claims just those, so its arguments look
    // valid; the 7 shows up when the index buffer's contents are examined.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    // From vertex 1 a triangle needs vertices 1, 2 and 3, one more than exist. From vertex 0 it
    // needs 0 to 2 and is accepted.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    device_->EndScene();
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

TEST_F(GlDeviceTest, ALockableRenderTargetReadsBackWhatWasDrawn) {
    IDirect3DSurface8* rt = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, TRUE, &rt), D3D_OK);
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    device_->GetRenderTarget(&back);
    device_->SetRenderTarget(rt, nullptr);
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010u, 1.0f, 0);
    States2D(device_);
    // Direct3D 8 puts pixel centres at whole coordinates, so these edges run between pixels and 4
    // to 7 are fully covered both ways. Pixel (1, 1) keeps the clear colour, (5, 5) is green, and
    // the resolve mixes neither.
    SolidQuad(device_, 3.5f, 3.5f, 7.5f, 7.5f, 0xFF00FF00u);
    device_->EndScene();
    // Multisampled: resolved for the copy.
    ASSERT_EQ(device_->CopyRects(rt, nullptr, 0, image, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t* row1 = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
    const uint32_t* row5 = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + 5 * locked.Pitch);
    EXPECT_EQ(row1[1], 0x80402010u);
    EXPECT_EQ(row5[5], 0xFF00FF00u);
    image->UnlockRect();
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    image->Release();
    rt->Release();
}

}  // namespace
}  // namespace gltest
