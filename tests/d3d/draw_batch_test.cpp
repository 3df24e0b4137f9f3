// Draws and clears wait in the device until something needs their pixels. These cases change,
// free or read what waiting draws use, and check that every draw still sees the world as it was
// when it was called, and that interleaved clears and draws keep their order at any thread count.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d_fixture.h"
#include "platform/d3d/headless_presenter.h"

namespace {

using d3dtest::DeviceFixture;

class DrawBatchTest : public DeviceFixture {
protected:
    // A managed 4x4 texture of one colour.
    IDirect3DTexture8* SolidTexture(uint32_t color) {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        Paint(texture, color);
        return texture;
    }
    static void Paint(IDirect3DTexture8* texture, uint32_t color) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 4; ++x) row[x] = color;
        }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    }
    void UseTexture(IDirect3DTexture8* texture) {
        device_->SetTexture(0, texture);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }
};

TEST_F(DrawBatchTest, ATextureChangedBetweenDrawsKeepsWhatTheFirstDrawSampled) {
    IDirect3DTexture8* texture = SolidTexture(0xFFFF0000u);
    UseTexture(texture);
    Fill(0xFF000000u);
    ASSERT_EQ(Quad(0, 0, 8, 16, 0xFFFFFFFFu), D3D_OK);
    Paint(texture, 0xFF00FF00u);
    ASSERT_EQ(Quad(8, 0, 16, 16, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Pixel(3, 8) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Pixel(12, 8) & 0xFFFFFFu, 0x00FF00u);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DrawBatchTest, ATextureFreedAfterADrawIsDrawnFromBeforeItGoes) {
    IDirect3DTexture8* texture = SolidTexture(0xFF0000FFu);
    UseTexture(texture);
    Fill(0xFF000000u);
    ASSERT_EQ(Quad(0, 0, 16, 16, 0xFFFFFFFFu), D3D_OK);
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFFu, 0x0000FFu);
}

// Every way the pixels of a target can be read behind the draws: its own lock, a copy, a
// present, a switch of target.
TEST_F(DrawBatchTest, EveryReadOfATargetSeesTheDrawsBeforeIt) {
    enum class Read { kLock, kCopy, kPresent, kNewTarget };
    for (const Read read : {Read::kLock, Read::kCopy, Read::kPresent, Read::kNewTarget}) {
        SCOPED_TRACE(static_cast<int>(read));
        IDirect3DSurface8* target = nullptr;
        ASSERT_EQ(device_->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
        IDirect3DSurface8* back = nullptr;
        device_->GetRenderTarget(&back);
        IDirect3DSurface8* depth = nullptr;
        device_->GetDepthStencilSurface(&depth);
        ASSERT_EQ(device_->SetRenderTarget(target, depth), D3D_OK);
        Fill(0xFF102030u);
        ASSERT_EQ(Quad(4, 4, 12, 12, 0xFFC0B0A0u), D3D_OK);
        uint32_t seen = 0;
        if (read == Read::kLock) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            std::memcpy(&seen, static_cast<uint8_t*>(locked.pBits) + 8 * locked.Pitch + 8 * 4, 4);
            target->UnlockRect();
        } else if (read == Read::kCopy) {
            IDirect3DSurface8* copy = nullptr;
            ASSERT_EQ(device_->CreateImageSurface(16, 16, D3DFMT_X8R8G8B8, &copy), D3D_OK);
            ASSERT_EQ(device_->CopyRects(target, nullptr, 0, copy, nullptr), D3D_OK);
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            std::memcpy(&seen, static_cast<uint8_t*>(locked.pBits) + 8 * locked.Pitch + 8 * 4, 4);
            copy->UnlockRect();
            copy->Release();
        } else if (read == Read::kPresent) {
            // Drawn into the back buffer this time, and seen by the presenter.
            ASSERT_EQ(device_->SetRenderTarget(back, depth), D3D_OK);
            Fill(0xFF102030u);
            ASSERT_EQ(Quad(4, 4, 12, 12, 0xFFC0B0A0u), D3D_OK);
            D3DOutput::HeadlessPresenter presenter;
            D3DReference::SetPresenter(&presenter);
            device_->EndScene();
            ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            device_->BeginScene();
            D3DReference::SetPresenter(nullptr);
            ASSERT_EQ(presenter.Pixels().size(), size_t{kWidth} * kHeight);
            seen = presenter.Pixels()[8 * kWidth + 8];
        } else {
            ASSERT_EQ(device_->SetRenderTarget(back, depth), D3D_OK);
            seen = Pixels(target)[8 * 16 + 8];
        }
        EXPECT_EQ(seen & 0xFFFFFFu, 0xC0B0A0u);
        device_->SetRenderTarget(back, depth);
        back->Release();
        depth->Release();
        target->Release();
    }
}

// A copy into the target waits with the draws around it: it covers the draw before it, the
// draw after it covers the copy, and it copies the source as it was when called.
TEST_F(DrawBatchTest, ACopyIntoTheTargetKeepsItsPlaceAmongTheDraws) {
    IDirect3DSurface8* source = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &source), D3D_OK);
    auto paint = [&](uint32_t color) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 8; ++x) row[x] = color;
        }
        ASSERT_EQ(source->UnlockRect(), D3D_OK);
    };
    paint(0xFFFF0000u);
    IDirect3DSurface8* back = nullptr;
    device_->GetRenderTarget(&back);
    Fill(0xFF000000u);
    ASSERT_EQ(Quad(0, 0, 16, 16, 0xFF0000FFu), D3D_OK);
    const POINT at{4, 4};
    ASSERT_EQ(device_->CopyRects(source, nullptr, 0, back, &at), D3D_OK);
    paint(0xFF00FF00u);  // after the copy: not what it copies
    ASSERT_EQ(Quad(10, 10, 16, 16, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Pixel(1, 1) & 0xFFFFFFu, 0x0000FFu);    // the first quad
    EXPECT_EQ(Pixel(6, 6) & 0xFFFFFFu, 0xFF0000u);    // the copy over it
    EXPECT_EQ(Pixel(11, 11) & 0xFFFFFFu, 0xFFFFFFu);  // the last quad over the copy
    back->Release();
    source->Release();
}

// Rectangle clears and small quads spread over many tiles, in an order where each hides part
// of the one before: the frame must be the same at every thread count, and each item must
// cover exactly what came before it.
TEST_F(DrawBatchTest, InterleavedClearsAndDrawsKeepTheirOrderAtEveryThreadCount) {
    constexpr int kSide = 600, kTall = 200;
    auto drawScene = [&](int threads) {
        D3DReference::SetRasterThreads(threads);
        IDirect3DSurface8* target = nullptr;
        EXPECT_EQ(device_->CreateRenderTarget(kSide, kTall, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target),
                  D3D_OK);
        IDirect3DSurface8* back = nullptr;
        device_->GetRenderTarget(&back);
        EXPECT_EQ(device_->SetRenderTarget(target, nullptr), D3D_OK);
        Fill(0xFF000000u);
        for (int i = 0; i < 120; ++i) {
            const float x = static_cast<float>((i * 37) % (kSide - 20)), y = static_cast<float>((i * 53) % (kTall - 20));
            Quad(x, y, x + 20, y + 20, 0xFF000000u | static_cast<uint32_t>(i * 2 + 1));
            if (i % 17 == 0) {
                const D3DRECT rect{static_cast<LONG>(x) + 5, static_cast<LONG>(y) + 5, static_cast<LONG>(x) + 60,
                                   static_cast<LONG>(y) + 12};
                device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00u | static_cast<uint32_t>(i), 1.0f, 0);
            }
        }
        // Last: a quad over a cleared strip, then a strip over the quad.
        const D3DRECT strip{300, 0, 320, kTall};
        device_->Clear(1, &strip, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        Quad(290, 90, 330, 110, 0xFF123456u);
        const D3DRECT over{0, 100, kSide, 102};
        device_->Clear(1, &over, D3DCLEAR_TARGET, 0xFF654321u, 1.0f, 0);
        const std::vector<uint32_t> pixels = Pixels(target);
        device_->SetRenderTarget(back, nullptr);
        back->Release();
        target->Release();
        return pixels;
    };
    const std::vector<uint32_t> alone = drawScene(1);
    ASSERT_EQ(alone.size(), size_t{kSide} * kTall);
    EXPECT_EQ(alone[95 * kSide + 310] & 0xFFFFFFu, 0x123456u);  // the quad over the strip
    EXPECT_EQ(alone[95 * kSide + 305] & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(alone[120 * kSide + 310] & 0xFFFFFFu, 0xFFFFFFu);  // the strip beside it
    EXPECT_EQ(alone[101 * kSide + 310] & 0xFFFFFFu, 0x654321u);  // the last clear over both
    EXPECT_EQ(alone[101 * kSide + 5] & 0xFFFFFFu, 0x654321u);
    for (const int threads : {2, 3, 8}) {
        EXPECT_EQ(drawScene(threads), alone) << threads << " threads";
    }
    D3DReference::SetRasterThreads(2);
}

}  // namespace
