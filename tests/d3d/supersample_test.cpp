// Multisampled surfaces are supersampled: drawn at twice the side and averaged 2x2 wherever the
// picture is read (present, lock, copy, inspection).

#include <gtest/gtest.h>

#include <vector>

#include "d3d_fixture.h"
#include "platform/d3d/headless_presenter.h"
#include "platform/reference/device/supersample.h"

namespace {

using d3dtest::Channel;

// Works on the averaging function alone, with no device. Each byte is summed and rounded on its
// own, halves going up, so a sum past 255 must not carry into the next channel.
TEST(SupersampleAverage, IsTheRoundedMeanOfEachChannel) {
    struct Case {
        uint32_t a, b, c, d, mean;
    };
    const Case cases[] = {
        {.a = 0xFFFFFFFFu, .b = 0xFFFFFFFFu, .c = 0xFFFFFFFFu, .d = 0xFFFFFFFFu, .mean = 0xFFFFFFFFu},
        {.a = 0xFF000000u, .b = 0xFFFFFFFFu, .c = 0xFFFFFFFFu, .d = 0xFF000000u, .mean = 0xFF808080u},  // 510/4 up
        {.a = 0x00000001u, .b = 0u, .c = 0u, .d = 0u, .mean = 0u},                                  // 0.25 down
        {.a = 0x01020304u, .b = 0x01020304u, .c = 0u, .d = 0u, .mean = 0x01010202u},               // halves up
        {.a = 0x10203040u, .b = 0x50607080u, .c = 0x90A0B0C0u, .d = 0xD0E0F000u, .mean = 0x70809060u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(D3DReference::AverageOfFour(c.a, c.b, c.c, c.d), c.mean) << std::hex << c.a << " " << c.b;
    }
}

// Tests that call UseSampledTarget draw through the fixture's helpers into target_ and read it
// back at its nominal size. Tests that don't call it leave all four pointers null, and TearDown
// then skips both the restore and the releases.
class SupersampleTest : public d3dtest::DeviceFixture {
protected:
    static constexpr UINT kSide = 64;

    // A multisampled target with its depth, made current.
    void UseSampledTarget(UINT side = kSide) {
        // A failed ASSERT here returns from this helper only, so the calling test carries on. The
        // pointers not yet filled stay null, which TearDown relies on.
        ASSERT_EQ(device_->CreateRenderTarget(side, side, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, TRUE, &target_),
                  D3D_OK);
        ASSERT_EQ(device_->CreateDepthStencilSurface(side, side, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, &depth_),
                  D3D_OK);
        // Both getters add a reference that TearDown gives back. They must run before
        // SetRenderTarget, or they would return the sampled pair instead of the surfaces to
        // restore.
        device_->GetRenderTarget(&back_);
        device_->GetDepthStencilSurface(&backDepth_);
        ASSERT_EQ(device_->SetRenderTarget(target_, depth_), D3D_OK);
    }

    // Puts the original surfaces back first, so the device no longer has the sampled pair bound
    // when the test's own references go. The base TearDown comes last because the restore still
    // needs device_.
    void TearDown() override {
        if (back_) {
            device_->SetRenderTarget(back_, backDepth_);
            back_->Release();
            backDepth_->Release();
        }
        if (depth_) depth_->Release();
        if (target_) target_->Release();
        DeviceFixture::TearDown();
    }

    // A triangle whose long edge crosses the target diagonally.
    void DrawSlantedTriangle(UINT side) {
        const float s = static_cast<float>(side);
        // Pixel centres lie at whole coordinates, so -0.5 is the outer edge of pixel 0. With side
        // 64 the long edge runs from (44.8, -0.5) to (-0.5, 63.5), moving about 0.7 pixel per row,
        // so it keeps crossing pixels at different offsets.
        const std::vector<d3dtest::TLVertex> v = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                                  {s * 0.7f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                                  {-0.5f, s - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f}};
        ASSERT_EQ(DrawTL(v, {0, 1, 2}), D3D_OK);
    }

    IDirect3DSurface8* target_ = nullptr;
    IDirect3DSurface8* depth_ = nullptr;
    IDirect3DSurface8* back_ = nullptr;
    IDirect3DSurface8* backDepth_ = nullptr;
};

TEST_F(SupersampleTest, ASampledSurfaceKeepsItsSizeForCallers) {
    UseSampledTarget();
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(target_->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, kSide);
    EXPECT_EQ(desc.Height, kSide);
    EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    D3DVIEWPORT8 vp{};
    device_->GetViewport(&vp);
    // Setting the target resets the viewport to cover it, and the size reported must be the
    // caller's 64, not the doubled side used for the samples.
    EXPECT_EQ(vp.Width, kSide);
    // A plain depth surface does not go with a multisampled target.
    IDirect3DSurface8* plainDepth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(kSide, kSide, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &plainDepth), D3D_OK);
    EXPECT_EQ(device_->SetRenderTarget(target_, plainDepth), D3DERR_INVALIDCALL);
    plainDepth->Release();
}

TEST_F(SupersampleTest, AFlatFillStaysExact) {
    UseSampledTarget();
    Fill(0xFF000000u);
    ASSERT_EQ(Quad(-0.5f, -0.5f, kSide - 0.5f, kSide - 0.5f, 0xFF3366CCu), D3D_OK);
    for (const uint32_t p : Pixels(target_)) ASSERT_EQ(p, 0xFF3366CCu);
    // A quad over whole pixels 8..23 covers every sample of them and none of their neighbours.
    Fill(0xFF000000u);
    ASSERT_EQ(Quad(7.5f, 7.5f, 23.5f, 23.5f, 0xFFFFFFFFu), D3D_OK);
    const std::vector<uint32_t> p = Pixels(target_);
    for (int y = 0; y < static_cast<int>(kSide); ++y) {
        for (int x = 0; x < static_cast<int>(kSide); ++x) {
            const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            ASSERT_EQ(p[static_cast<size_t>(y) * kSide + x], inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(SupersampleTest, EdgesCarryIntermediateValues) {
    UseSampledTarget();
    Fill(0xFF000000u);
    DrawSlantedTriangle(kSide);
    int partial = 0;
    for (const uint32_t p : Pixels(target_)) {
        const int g = Channel(p, 8);
        // A pixel holds 0 to 4 covered samples: only multiples of a quarter appear.
        ASSERT_TRUE(g == 0 || g == 64 || g == 128 || g == 191 || g == 255) << g;
        if (g != 0 && g != 255) ++partial;
    }
    EXPECT_GT(partial, static_cast<int>(kSide) / 2) << "most rows of the edge have a partly covered pixel";
}

TEST_F(SupersampleTest, WithoutSamplesEdgesAreHard) {
    // UseSampledTarget is not called, so this draws to the fixture's own target as the counterpart
    // of the test above.
    Fill(0xFF000000u);
    DrawSlantedTriangle(kWidth);
    for (const uint32_t p : Pixels()) ASSERT_TRUE(Channel(p, 8) == 0 || Channel(p, 8) == 255);
}

// A checker of single samples resolves to the mean of its two colours in every pixel, through
// each way the picture is read: inspection, a copy into a plain surface, and a lock.
TEST_F(SupersampleTest, ACheckerOfSamplesResolvesToItsMean) {
    UseSampledTarget();
    Fill(0xFF000000u);
    // Quads one sample wide in the sample grid: sample column 2i + 1 lies at pixel x i + 1/4.
    for (UINT i = 0; i < kSide; ++i) {
        const float x = static_cast<float>(i);
        // Pixel i has sample columns at i - 1/4 and i + 1/4. The quad spans i to i + 1/2 and so
        // takes only the second, leaving two white and two black samples in each pixel: 510 / 4 =
        // 127.5, rounded up to 0x80.
        ASSERT_EQ(Quad(x, -0.5f, x + 0.5f, kSide - 0.5f, 0xFFFFFFFFu), D3D_OK);
    }
    const uint32_t mean = 0xFF808080u;
    for (const uint32_t p : Pixels(target_)) ASSERT_EQ(p, mean);

    IDirect3DSurface8* plain = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(kSide, kSide, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &plain), D3D_OK);
    ASSERT_EQ(device_->CopyRects(target_, nullptr, 0, plain, nullptr), D3D_OK);
    for (const uint32_t p : Pixels(plain)) ASSERT_EQ(p, mean);
    // No samples are made up from a plain surface.
    EXPECT_EQ(device_->CopyRects(plain, nullptr, 0, target_, nullptr), D3DERR_INVALIDCALL);
    plain->Release();

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target_->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are Pitch bytes apart, which may exceed width * 4, so the row step uses Pitch. The
    // pixel read is x 7, y 5.
    const auto* row = static_cast<const uint8_t*>(locked.pBits) + 5 * locked.Pitch;
    uint32_t p = 0;
    std::memcpy(&p, row + 4 * 7, sizeof p);
    // The top byte of X8R8G8B8 carries no defined value, so it is forced to FF before comparing.
    EXPECT_EQ(p | 0xFF000000u, mean);
    ASSERT_EQ(target_->UnlockRect(), D3D_OK);
}

TEST_F(SupersampleTest, ALockWriteFillsEachPixelsSamples) {
    UseSampledTarget();
    Fill(0xFF000000u);
    D3DLOCKED_RECT locked{};
    // Right and bottom are exclusive, so this is the single pixel x 3, y 4, and pBits points
    // straight at it.
    const RECT one{3, 4, 4, 5};
    ASSERT_EQ(target_->LockRect(&locked, &one, 0), D3D_OK);
    const uint32_t colour = 0xFF204060u;
    std::memcpy(locked.pBits, &colour, sizeof colour);
    ASSERT_EQ(target_->UnlockRect(), D3D_OK);
    const std::vector<uint32_t> p = Pixels(target_);
    // Had only one of the four samples been written, the average would show a quarter of the
    // colour, such as 0x08 in place of 0x20.
    EXPECT_EQ(p[4 * kSide + 3], colour) << "all four samples took it";
    EXPECT_EQ(p[4 * kSide + 4], 0xFF000000u);
}

TEST_F(SupersampleTest, TheResolveDoesNotDependOnTheNumberOfThreads) {
    constexpr UINT kLarge = 300;
    UseSampledTarget(kLarge);
    std::vector<std::vector<uint32_t>> results;
    // The picture is redrawn from a fresh fill for each count, so both drawing and resolving are
    // compared. The side of 300 does not divide evenly by 8 or 64, and the quad's fractional edges
    // add partly covered pixels.
    for (const int threads : {1, 3, 8, 64}) {
        D3DReference::SetRasterThreads(threads);
        Fill(0xFF000000u);
        DrawSlantedTriangle(kLarge);
        ASSERT_EQ(Quad(20.3f, 40.7f, 250.2f, 90.9f, 0x80FF8040u), D3D_OK);
        IDirect3DSurface8* plain = nullptr;
        ASSERT_EQ(device_->CreateRenderTarget(kLarge, kLarge, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &plain),
                  D3D_OK);
        ASSERT_EQ(device_->CopyRects(target_, nullptr, 0, plain, nullptr), D3D_OK);
        results.push_back(Pixels(plain));
        plain->Release();
    }
    // Run 0, with one thread, is the reference for the others.
    for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[0], results[i]) << "run " << i;
    // Leaves the count at 2 instead of the 64 of the last run.
    D3DReference::SetRasterThreads(2);
}

// The device made with a multisampled back buffer presents the resolved picture at its size.
TEST_F(SupersampleTest, AMultisampledBackBufferPresentsResolvedPixels) {
    // Works on a copy, so the fixture's own parameters keep their sample type.
    D3DPRESENT_PARAMETERS pp = params_;
    pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    IDirect3DDevice8* sampled = nullptr;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &sampled),
              D3D_OK);
    D3DOutput::HeadlessPresenter presenter;
    D3DReference::SetPresenter(&presenter);
    // The fixture's helpers draw and read through device_, so the new device takes that place
    // while `sampled` holds the original until the second swap.
    std::swap(device_, sampled);
    // States belong to a device, so the new one needs them set before drawing.
    Set2DStates();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Fill(0xFF000000u);
    DrawSlantedTriangle(kWidth);
    device_->EndScene();
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The presenter is a local object, so it is unregistered before it goes out of scope.
    D3DReference::SetPresenter(nullptr);
    ASSERT_EQ(presenter.Width(), static_cast<int>(kWidth));
    ASSERT_EQ(presenter.Height(), static_cast<int>(kHeight));
    EXPECT_EQ(presenter.Pixels(), Pixels()) << "the presented frame is the resolved back buffer";
    int partial = 0;
    // Each comparison adds 0 or 1, counting the pixels that are neither black nor white. A picture
    // taken without averaging would give 0.
    for (const uint32_t p : presenter.Pixels()) partial += Channel(p, 8) != 0 && Channel(p, 8) != 255;
    EXPECT_GT(partial, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // Returns the original device to device_ for TearDown, so `sampled` names the multisampled one
    // again.
    std::swap(device_, sampled);
    // A count of 0 shows that this was the last reference, so nothing done above still holds the
    // device.
    EXPECT_EQ(sampled->Release(), 0u);
}

}  // namespace
