// The size of the filter's targets on drawings of every size, the blur's look at a large
// target, and the antialiased capture of layers 0 to 7.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filter_fixture.h"
#include "fx/post_target_size.h"

namespace {

using filtertest::FilterFixture;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

struct CornerVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};
constexpr DWORD kCornerVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

TEST(PostTargetSide, AutoFollowsTheDrawingsBoxWithinTheDevice) {
    struct Case {
        int32_t detail;
        int32_t width, height;
        bool stretch = false;
        uint32_t maxSide;
        int32_t side;
    };
    const Case cases[] = {
        {.detail = kDetailAuto, .width = 640, .height = 480, .maxSide = 8192, .side = 1024},     // as before
        {.detail = kDetailAuto, .width = 1920, .height = 1080, .maxSide = 8192, .side = 2048},   // box 1440x1080
        {.detail = kDetailAuto, .width = 3840, .height = 2160, .maxSide = 8192, .side = 4096},   // box 2880x2160
        {.detail = kDetailAuto, .width = 3840, .height = 2160, .maxSide = 2048, .side = 2048},   // the device's limit
        {.detail = kDetailAuto, .width = 1920, .height = 1080, .stretch = true, .maxSide = 8192, .side = 2048},
        {.detail = kDetailAuto, .width = 2200, .height = 1080, .maxSide = 8192, .side = 2048},   // box 1440x1080
        {.detail = kDetailAuto, .width = 2200, .height = 1080, .stretch = true, .maxSide = 8192, .side = 4096},
        {.detail = kDetailAuto, .width = 1280, .height = 1024, .maxSide = 8192, .side = 2048},   // box 1280x960
        {.detail = kDetailAuto, .width = 1024, .height = 768, .maxSide = 8192, .side = 1024},    // exactly a power
        {.detail = kDetailAuto, .width = 1025, .height = 769, .maxSide = 8192, .side = 2048},
        {.detail = kDetailAuto, .width = 320, .height = 240, .maxSide = 8192, .side = 1024},     // never below 1024
        {.detail = kDetailAuto, .width = 480, .height = 2000, .maxSide = 8192, .side = 1024},    // box 480x360
        {.detail = kDetailAuto, .width = 640, .height = 480, .maxSide = 0, .side = 1024},        // limit unknown
        {.detail = 512, .width = 3840, .height = 2160, .maxSide = 8192, .side = 512},            // named sides stay
        {.detail = 4096, .width = 640, .height = 480, .maxSide = 8192, .side = 4096},
        {.detail = 2048, .width = 640, .height = 480, .maxSide = 1024, .side = 2048},            // the device refuses
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PostTargetSide(c.detail, c.width, c.height, c.stretch, c.maxSide), c.side)
            << c.detail << " " << c.width << "x" << c.height << " max " << c.maxSide;
    }
}

// A filter on a back buffer of a chosen size.
class SizedFilterFixture : public FilterFixture {
protected:
    static UINT& ClientWidth() {
        static UINT width = 640;
        return width;
    }
    static UINT& ClientHeight() {
        static UINT height = 480;
        return height;
    }
    static bool ClientSize(HWND, UINT* width, UINT* height) {
        *width = ClientWidth();
        *height = ClientHeight();
        return true;
    }

    void Open(UINT width, UINT height) {
        ClientWidth() = width;
        ClientHeight() = height;
        D3DReference::SetClientSizeQuery(ClientSize);
        FilterFixture::SetUp();
    }

    void SetUp() override {}

    void TearDown() override {
        FilterFixture::TearDown();
        D3DReference::SetClientSizeQuery(nullptr);
        RenderTargetDetail = kDefaultRenderTargetSize;
        SetupSettings.antialias = false;
    }

    int32_t LoadedSide() {
        D3DSURFACE_DESC desc{};
        ResourceManager::GetTexture(filter_.frameTarget)->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, desc.Height);
        return static_cast<int32_t>(desc.Width);
    }

    // Layer 0: a white square over the middle of a black frame, blurred by half.
    std::vector<uint32_t> BlurredSquare() {
        filter_.Command(0.0f, "BLUR FADEOUT 100 1");
        return Frame(50.0f, [this](int32_t layer) {
            if (layer != 0) return;
            Fill(0.0f, 0.0f, 1.0f, 1.0f, kBlack);
            Fill(0.375f, 0.375f, 0.625f, 0.625f, kWhite);
        });
    }
};

class AutoDetailTest : public SizedFilterFixture, public testing::WithParamInterface<int> {};

TEST_P(AutoDetailTest, TargetsTakeTheSideOfTheDrawing) {
    struct Size {
        UINT width, height;
        int32_t side;
    };
    const Size sizes[] = {{640, 480, 1024}, {1920, 1080, 2048}, {3840, 2160, 4096}};
    const Size& size = sizes[GetParam()];
    Open(size.width, size.height);
    RenderTargetDetail = kDetailAuto;
    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    EXPECT_EQ(RenderTargetWidth, size.side);
    EXPECT_EQ(RenderTargetHeight, size.side);
    EXPECT_EQ(LoadedSide(), size.side);
}

INSTANTIATE_TEST_SUITE_P(ThreeDrawings, AutoDetailTest, testing::Values(0, 1, 2));

TEST_F(SizedFilterFixture, ANamedDetailIsTakenAsItIs) {
    Open(640, 480);
    RenderTargetDetail = 2048;
    RenderTargetWidth = RenderTargetHeight = 2048;
    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    EXPECT_EQ(LoadedSide(), 2048);
}

// The blur is the same on the screen whatever the sizes: a 4096 target on a 2560x1920 drawing
// matches a 1024 target on 640x480 scaled up 4:1 (pixel x of the small one samples the
// texture where pixel 4x of the large one does) within 3 levels per channel.
TEST_F(SizedFilterFixture, ALargeTargetKeepsTheBlursLook) {
    Open(640, 480);
    RenderTargetWidth = RenderTargetHeight = 1024;
    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    const std::vector<uint32_t> small = BlurredSquare();
    TearDown();

    Open(2560, 1920);
    RenderTargetWidth = RenderTargetHeight = 4096;
    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    const std::vector<uint32_t> large = BlurredSquare();
    ASSERT_EQ(large.size(), size_t{2560} * 1920);
    int worst = 0;
    int blurred = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int got = coretest::Channel(large[static_cast<size_t>(4 * y) * 2560 + 4 * x], 8);
            const int expected = coretest::Channel(small[static_cast<size_t>(y) * 640 + x], 8);
            worst = std::max(worst, std::abs(got - expected));
            blurred += expected > 20 && expected < 235;
        }
    }
    EXPECT_LE(worst, 3);
    EXPECT_GT(blurred, 5000) << "the square's edges are spread over many pixels";
}

// The noise shifts rows of the virtual screen: on a drawing twice 640x480 each row of it
// covers two pixel rows, shifted alike.
TEST_F(SizedFilterFixture, NoiseRowsKeepTheirHeightOnTheScreen) {
    Open(1280, 960);
    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    filter_.Command(0.0f, "NOISE 1 1");
    const std::vector<uint32_t> p = Frame(0.0f, [this](int32_t layer) {
        if (layer != 0) return;
        Fill(0.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0000u);
        Fill(0.5f, 0.0f, 1.0f, 1.0f, 0xFF0000FFu);
    });
    ASSERT_EQ(p.size(), size_t{1280} * 960);
    int shifted = 0;
    for (int row = 0; row < 480; ++row) {
        const uint32_t* top = &p[static_cast<size_t>(2 * row) * 1280];
        const uint32_t* bottom = top + 1280;
        // Alike up to the rasterizer's interpolation along the strip's diagonal.
        for (int x = 0; x < 1280; ++x) ASSERT_TRUE(Near(top[x], bottom[x], 2)) << "virtual row " << row << " x " << x;
        shifted += (top[600] & 0xFFFFFFu) != 0xFF0000u;
    }
    EXPECT_GT(shifted, 40) << "rows are shifted sideways";
}

TEST_F(SizedFilterFixture, AntialiasedCaptureSmoothsTheLayersEdges) {
    Open(640, 480);
    int partial[2] = {0, 0};
    for (const bool antialias : {false, true}) {
        SetupSettings.antialias = antialias;
        ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
        filter_.Command(0.0f, "TRANSITION");
        Frame(0.0f, [this](int32_t layer) {
            if (layer != 0) return;
            Fill(0.0f, 0.0f, 1.0f, 1.0f, kBlack);
            // A thin slanted triangle in target pixels.
            const float s = static_cast<float>(filtertest::kTargetSize);
            const CornerVertex v[3] = {{-0.5f, -0.5f, 0.5f, 1.0f, kWhite},
                                       {s * 0.8f, -0.5f, 0.5f, 1.0f, kWhite},
                                       {-0.5f, s - 0.5f, 0.5f, 1.0f, kWhite}};
            device_->SetTexture(0, nullptr);
            DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            DisplayDevice::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            device_->SetVertexShader(kCornerVertexFvf);
            device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CornerVertex));
        });
        IDirect3DSurface8* level = nullptr;
        ASSERT_EQ(ResourceManager::GetTexture(filter_.frameTarget)->GetSurfaceLevel(0, &level), D3D_OK);
        std::vector<uint32_t> texels;
        D3DReference::ReadSurface(level, &texels, nullptr, nullptr);
        level->Release();
        for (const uint32_t t : texels) partial[antialias] += coretest::Channel(t, 8) != 0 && coretest::Channel(t, 8) != 255;
        filter_.Shut();
    }
    EXPECT_EQ(partial[0], 0) << "without antialiasing the captured edge is hard";
    EXPECT_GT(partial[1], filtertest::kTargetSize / 2) << "most rows of the captured edge are smoothed";
}

// The wobble builds its mip chain before the capture is put back: the chain comes from this
// frame's layers, also when they were drawn through the multisampled surface.
TEST_F(SizedFilterFixture, WobbleReadsTheAntialiasedCaptureOfItsFrame) {
    Open(640, 480);
    SetupSettings.antialias = true;
    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    filter_.Command(0.0f, "WOBBLE");
    const std::vector<uint32_t> p = Frame(0.0f, [this](int32_t layer) {
        if (layer == 0) Fill(0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    });
    int white = 0;
    for (const uint32_t c : p) white += (c & 0xFFFFFFu) == 0xFFFFFFu;
    EXPECT_GT(white, 640 * 480 / 2) << "the white layer, not an empty chain";
}

}  // namespace
