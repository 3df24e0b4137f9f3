// The reference device keeps its resources in main memory: when a resource does not fit, its
// creation (or the lock that needs a packed copy) fails with E_OUTOFMEMORY and leaves nothing
// behind, and the device goes on working.

#include <gtest/gtest.h>

#include "d3d/d3d_fixture.h"
#include "refusing_new.h"

namespace {

// Has large allocations refused for the length of a refusing_new::Scope and checks how the device
// copes with creating, locking and resetting. Each test makes a call fail inside the scope, checks
// that nothing was changed or left behind, and repeats the call once the scope has ended. The
// limit lies between the sizes in use: a 1024x1024 surface of 32 bits takes 4 MiB and the buffers
// 2 MiB, while a 512 KiB copy still fits.
constexpr size_t kOneMiB = size_t{1} << 20;

class DeviceMemory : public d3dtest::DeviceFixture {};

// Each makes one resource of several MiB and releases it when it was made.
using MakeResource = HRESULT (*)(IDirect3DDevice8* device, bool* made);

// Reports whether the creation gave an object, and releases it.
template <class T>
HRESULT Keep(HRESULT hr, T** object, bool* made) {
    *made = *object != nullptr;
    // The object is released only after its existence was noted, so a successful row leaves the
    // live count as it found it.
    if (*object) (*object)->Release();
    return hr;
}

TEST_F(DeviceMemory, ResourcesThatDoNotFitFailWithAnErrorCode) {
    struct Case {
        const char* what;
        MakeResource make;
    };
    const Case cases[] = {
        {"texture", [](IDirect3DDevice8* d, bool* made) {
             IDirect3DTexture8* t = nullptr;
             // Keep gets the address of t and not its value. The order in which arguments are
             // evaluated is not fixed, so a plain t could be read before CreateTexture has filled
             // it.
             return Keep(d->CreateTexture(1024, 1024, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), &t, made);
         }},
        {"image surface", [](IDirect3DDevice8* d, bool* made) {
             IDirect3DSurface8* s = nullptr;
             return Keep(d->CreateImageSurface(1024, 1024, D3DFMT_X8R8G8B8, &s), &s, made);
         }},
        {"render target", [](IDirect3DDevice8* d, bool* made) {
             IDirect3DSurface8* s = nullptr;
             return Keep(d->CreateRenderTarget(1024, 1024, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &s), &s, made);
         }},
        {"depth surface", [](IDirect3DDevice8* d, bool* made) {
             IDirect3DSurface8* s = nullptr;
             return Keep(d->CreateDepthStencilSurface(1024, 1024, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &s), &s, made);
         }},
        {"vertex buffer", [](IDirect3DDevice8* d, bool* made) {
             IDirect3DVertexBuffer8* b = nullptr;
             return Keep(d->CreateVertexBuffer(2 << 20, 0, d3dtest::kLitVertexFvf, D3DPOOL_MANAGED, &b), &b, made);
         }},
        {"index buffer", [](IDirect3DDevice8* d, bool* made) {
             IDirect3DIndexBuffer8* b = nullptr;
             return Keep(d->CreateIndexBuffer(2 << 20, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b), &b, made);
         }},
    };
    for (const Case& c : cases) {
        const int live = D3DReference::LiveObjectCount();
        // Starts as true, so the false expected below must have been written by Keep.
        bool made = true;
        {
            refusing_new::Scope refuse(kOneMiB);
            EXPECT_EQ(c.make(device_, &made), E_OUTOFMEMORY) << c.what;
        }
        EXPECT_FALSE(made) << c.what;
        EXPECT_EQ(D3DReference::LiveObjectCount(), live) << c.what;
        // The same call outside the scope must succeed, which shows that the refusal did no
        // lasting damage.
        EXPECT_EQ(c.make(device_, &made), D3D_OK) << c.what;
        EXPECT_TRUE(made) << c.what;
    }
}

TEST_F(DeviceMemory, ALockWithoutMemoryForItsCopyFailsAndLeavesTheLevelUnlocked) {
    // 16-bit levels are locked through a packed copy: 2 MiB for level 0, 512 KiB for level 1.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(1024, 1024, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    {
        refusing_new::Scope refuse(kOneMiB);
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), E_OUTOFMEMORY);
        // Level 1 has 512x512 pixels of 2 bytes, 512 KiB, so its copy is allowed. The failed lock
        // on level 0 must not block the other levels.
        EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
    }
    // A level that was never locked cannot be unlocked, so this error proves that the failed lock
    // left no mark.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<uint16_t*>(locked.pBits)[0] = 0xF800;
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();
}

TEST_F(DeviceMemory, AResetWithoutMemoryKeepsTheOldBuffersAndCanBeTriedAgain) {
    // The scene is already open when the test starts. It is closed for the reset and opened again
    // at the end.
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    D3DPRESENT_PARAMETERS larger = params_;
    larger.BackBufferWidth = 2048;
    // At 2048x2048 the buffer exceeds the limit even at one byte per pixel.
    larger.BackBufferHeight = 2048;
    {
        refusing_new::Scope refuse(kOneMiB);
        EXPECT_EQ(device_->Reset(&larger), E_OUTOFMEMORY);
    }
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    // GetBackBuffer adds a reference, and one still held would stand in the way of the second
    // Reset.
    back->Release();
    EXPECT_EQ(desc.Width, kWidth);
    // After a failed Reset the device reports that it needs one, until a later Reset succeeds.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS same = params_;
    EXPECT_EQ(device_->Reset(&same), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

}  // namespace
