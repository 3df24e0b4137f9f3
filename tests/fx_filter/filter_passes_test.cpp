// The filter's passes on frames drawn by the reference device: layers captured into the frame
// texture and put back, the crossfade mix, motion-blur accumulation, blur of one bright pixel,
// noise rows, and the geometry of the lens, underwater and wobble grids.

#include <gtest/gtest.h>

#include <cmath>

#include "filter_fixture.h"
#include "fx/post_curves.h"

namespace {

using filtertest::FilterFixture;
using filtertest::kHeight;
using filtertest::kWidth;
using filtertest::Traces;

// Colours to draw with carry a full alpha byte. Expected values such as 0xFF0000 leave it out,
// because the pixels read through At have a zero top byte.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr float kPi = 3.14159265f;

class FilterPassesTest : public FilterFixture {
protected:
    // The base fixture has to bring up the display before Load can make the filter's targets.
    // Should Load fail, the fatal assertion also keeps the test body from running.
    void SetUp() override {
        FilterFixture::SetUp();
        ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    }

    // Layer 0: left half red, right half blue.
    std::vector<uint32_t> Halves(float time) {
        // Fill takes shares of the current target, so the edge lies at x 320 when drawn straight
        // to the 640-wide back buffer and at texel 32 when the layer is captured at 64x64.
        return Frame(time, [this](int32_t layer) {
            if (layer != 0) return;
            Fill(0.0f, 0.0f, 0.5f, 1.0f, kRed);
            Fill(0.5f, 0.0f, 1.0f, 1.0f, kBlue);
        });
    }

    // Layer 0: a white square over the middle half of a black frame.
    std::vector<uint32_t> Square(float time) {
        // In shares again: the square covers texels 16 to 47 of a captured frame, which is x 160
        // to 479 and y 120 to 359 once shown on the back buffer.
        return Frame(time, [this](int32_t layer) {
            if (layer != 0) return;
            Fill(0.0f, 0.0f, 1.0f, 1.0f, kBlack);
            Fill(0.25f, 0.25f, 0.75f, 0.75f, kWhite);
        });
    }

    // One captured texel covers 10 by 7.5 screen pixels. The inner columns, 300 and 340, stay two
    // texels away from the edge at 320, so its softening cannot reach them; the rows sample the
    // top, middle and bottom.
    void ExpectHalves(const std::vector<uint32_t>& p, const char* what) {
        for (const int y : {5, 240, 470}) {
            EXPECT_TRUE(Near(At(p, 20, y), 0xFF0000)) << what << " y " << y << std::hex << " " << At(p, 20, y);
            EXPECT_TRUE(Near(At(p, 300, y), 0xFF0000)) << what << " y " << y;
            EXPECT_TRUE(Near(At(p, 340, y), 0x0000FF)) << what << " y " << y;
            EXPECT_TRUE(Near(At(p, 630, y), 0x0000FF)) << what << " y " << y;
        }
    }
};

TEST_F(FilterPassesTest, WithoutEffectsTheFrameIsDrawnDirectly) {
    filter_.Command(0.0f, "BYPASS ON");
    // Whatever Load and the command traced is dropped here, so the empty check below speaks for
    // the frame alone.
    Traces().clear();
    const auto p = Halves(0.0f);
    EXPECT_FALSE(filter_.renderToTexture);
    EXPECT_TRUE(Traces().empty()) << "nothing pushed";
    // The right side of a D3DRECT is exclusive: red ends at pixel 319 and blue starts at 320. The
    // exact comparison works only for a frame that never went through the 64x64 texture.
    EXPECT_EQ(At(p, 319, 100), 0xFF0000u) << "drawn at full resolution";
    EXPECT_EQ(At(p, 320, 100), 0x0000FFu);
}

TEST_F(FilterPassesTest, CaptureAndCopyBackUnchanged) {
    // Both commands send the frame through the texture without altering the picture: the blur has
    // an amount of 0, and the transition only captures. Reset comes first in each round so that
    // the blur is not still on for the second.
    for (const char* command : {"BLUR FADEOUT 100 0", "TRANSITION"}) {
        ASSERT_EQ(filter_.Reset(), 0);
        filter_.Command(0.0f, command);
        const auto p = Halves(1.0f);
        EXPECT_TRUE(filter_.renderToTexture) << command;
        ExpectHalves(p, command);
        // Captured at 64x64, the edge is softened over a few pixels only.
        EXPECT_FALSE(Near(At(p, 320, 240), 0xFF0000, 2) && Near(At(p, 319, 240), 0xFF0000, 2)) << command;
    }
}

TEST_F(FilterPassesTest, LayersAfterTheCaptureReachTheBackBufferOnly) {
    filter_.Command(0.0f, "TRANSITION");
    Halves(0.0f);
    // The frame flow left the back buffer current: a layer drawn now lands there sharp.
    Fill(0.0f, 0.0f, 0.1f, 0.1f, kWhite);
    EXPECT_EQ(DisplayDevice::GetTargetWidth(), 640.0f);
    // A tenth of 640x480 is 64x48, so (63, 47) is the last pixel filled. Had the 64x64 target
    // still been current, the same Fill would have covered only about 6x6 texels of it.
    EXPECT_EQ(At(BackBuffer(), 63, 47), 0xFFFFFFu);
}

TEST_F(FilterPassesTest, CrossfadeMixesTheRangeOverWhatCameBefore) {
    // The mix runs over 2 seconds from grade 0 to grade 1 and takes in layers 2 to 3. Layer 1 lies
    // before the range and is what the mix is laid over.
    filter_.Command(0.0f, "CROSSFADE 2 0 1 2 3");
    auto draw = [this](int32_t layer) {
        if (layer == 1) Fill(0.0f, 0.0f, 1.0f, 1.0f, kRed);
        if (layer == 2) Fill(0.0f, 0.0f, 1.0f, 1.0f, kBlue);
        if (layer == 3) Fill(0.0f, 0.0f, 0.5f, 1.0f, kWhite);
    };
    // At time 1 the grade is 0.5. On the right, half red and half blue give 0x80007F; on the left,
    // layer 3 has covered the blue with white, so half red and half white give 0xFF7F7F. Past the
    // duration the grade stays at 1, hence the same colours at 2 and 5.
    const struct {
        float time;
        uint32_t right;
        uint32_t left;
    } cases[] = {{0.0f, 0xFF0000, 0xFF0000}, {1.0f, 0x80007F, 0xFF7F7F}, {2.0f, 0x0000FF, 0xFFFFFF},
                 {5.0f, 0x0000FF, 0xFFFFFF}};
    for (const auto& c : cases) {
        const auto p = Frame(c.time, draw);
        EXPECT_TRUE(Near(At(p, 600, 240), c.right, 4)) << c.time << " " << std::hex << At(p, 600, 240);
        EXPECT_TRUE(Near(At(p, 40, 240), c.left, 4)) << c.time << " " << std::hex << At(p, 40, 240);
    }
    EXPECT_TRUE(filter_.crossfadeOn) << "stays at its end grade";
    filter_.Command(6.0f, "CROSSFADEOFF");
    EXPECT_EQ(At(Frame(6.0f, draw), 600, 240), 0x0000FFu) << "drawn directly again";
}

TEST_F(FilterPassesTest, CrossfadeRangeLeftOpenIsStillComposed) {
    // The end layer, 20, is never reached because the frame stops at layer 7, so no EndLayer call
    // closes the range. The picture must still be composed and the stack unwound by the end of the
    // pass. With grade 1 at both ends, the blue of layer 7 shows in full.
    filter_.Command(0.0f, "CROSSFADE 0 1 1 6 20");
    const auto p = Frame(0.0f, [this](int32_t layer) {
        if (layer == 7) Fill(0.0f, 0.0f, 1.0f, 1.0f, kBlue);
    });
    EXPECT_TRUE(Near(At(p, 320, 240), 0x0000FF));
    // Here the range starts at 5 and ends at 2, so EndLayer for the end comes before BeginLayer
    // for the start. The check is the one inside Frame, which expects a stack depth of 1 after
    // every frame.
    filter_.Command(0.0f, "CROSSFADE 0 1 1 5 2");
    Frame(0.0f);  // the end layer comes first: nothing is popped twice
}

TEST_F(FilterPassesTest, MotionBlurAccumulates) {
    // The weight is the new frame's share: each result is a quarter of the new frame plus three
    // quarters of the accumulated one.
    filter_.Command(0.0f, "MOTIONBLUR FADEIN 0 0.25 0 0");
    EXPECT_EQ(PostCurves::MotionBlurWeight(filter_, 0.0f), 0.25f);
    auto paint = [this](uint32_t colour) {
        return [this, colour](int32_t layer) {
            if (layer == 0) Fill(0.0f, 0.0f, 1.0f, 1.0f, colour);
        };
    };
    std::vector<uint32_t> p;
    // After 30 frames, whatever the accumulation held at first is down to 0.75^30, about 0.0002 of
    // its value, which gives the steps below a black start.
    for (int i = 0; i < 30; ++i) p = Frame(1.0f, paint(kBlack));
    EXPECT_TRUE(Near(At(p, 320, 240), 0x000000, 2)) << "a static frame converges to itself";
    p = Frame(1.0f, paint(kWhite));
    // First white frame: 255 * 0.25 is about 64, or 0x40. The second gives 64 * 0.75 + 64 = 112,
    // or 0x70.
    EXPECT_TRUE(Near(At(p, 320, 240), 0x404040, 3)) << std::hex << At(p, 320, 240);
    p = Frame(1.0f, paint(kWhite));
    EXPECT_TRUE(Near(At(p, 320, 240), 0x707070, 3)) << std::hex << At(p, 320, 240);
    EXPECT_TRUE(filter_.motionBlurOn) << "stays on after a fade-in";
    filter_.Command(1.0f, "MOTIONBLUROFF");
    EXPECT_EQ(At(Frame(1.0f, paint(kWhite)), 320, 240), 0xFFFFFFu);
}

TEST_F(FilterPassesTest, BlurSpreadsOneBrightPixel) {
    auto dot = [this](int32_t layer) {
        if (layer != 0) return;
        Fill(0.0f, 0.0f, 1.0f, 1.0f, kBlack);
        // This rectangle is in target pixels, not shares, so exactly one texel is lit. It relies
        // on the blur commands below having the layer captured at 64x64.
        const D3DRECT r{32, 32, 33, 33};
        device_->Clear(1, &r, D3DCLEAR_TARGET, kWhite, 1.0f, 0);
    };
    auto brightness = [](uint32_t c) { return coretest::Channel(c, 8); };
    filter_.Command(0.0f, "BLUR FADEOUT 100 0");
    const auto sharp = Frame(1.0f, dot);
    filter_.Command(0.0f, "BLUR FADEOUT 100 1.2");
    // Halfway through the fade-out, half of the starting amount is left: 1.2 * (1 - 50 / 100) =
    // 0.6.
    EXPECT_NEAR(PostCurves::BlurAmount(filter_, 50.0f), 0.6f, 1e-6f);
    const auto blurred = Frame(50.0f, dot);
    // Texel 32 of 64 spreads over x 320..330 of 640.
    const int cx = 325, cy = 243;
    EXPECT_GT(brightness(At(sharp, cx, cy)), 200);
    EXPECT_LT(brightness(At(blurred, cx, cy)), brightness(At(sharp, cx, cy)) / 4);
    EXPECT_GT(brightness(At(blurred, cx, cy)), 0);
    // The lit texel's centre is at x 325, and linear filtering fades it out one texel further, at
    // 335. Light at x 340 can therefore come only from the blur.
    EXPECT_EQ(brightness(At(sharp, cx + 15, cy)), 0);
    EXPECT_GT(brightness(At(blurred, cx + 15, cy)), 0) << "light reaches the neighbours";
    // Each mip level is the 2:1 average of the one above.
    IDirect3DSurface8* level = nullptr;
    // GetSurfaceLevel adds a reference, so the level must be released after reading. An unreleased
    // one would keep the frame texture alive.
    ASSERT_EQ(ResourceManager::GetTexture(filter_.frameTarget)->GetSurfaceLevel(1, &level), D3D_OK);
    std::vector<uint32_t> texels;
    D3DReference::ReadSurface(level, &texels, nullptr, nullptr);
    level->Release();
    ASSERT_EQ(texels.size(), 32u * 32u);
    // Level 1 is 32x32, and its texel (16, 16) averages the block holding the lit texel: 255 / 4
    // is about 64. Two texels further on, nothing of it may arrive.
    EXPECT_NEAR(brightness(texels[16 * 32 + 16]), 64, 2);
    EXPECT_EQ(brightness(texels[16 * 32 + 18]), 0);
    filter_.Command(0.0f, "BLUR FADEIN 100 0");
    EXPECT_EQ(PostCurves::BlurAmount(filter_, 1.0f), 1.0f);
    // Averaged over all 64 * 64 texels, one white texel leaves 255 / 4096, about 0.06.
    EXPECT_LT(brightness(At(Frame(1.0f, dot), cx, cy)), 2) << "full blur: one texel in 4096 is nearly nothing";
}

TEST_F(FilterPassesTest, NoiseShiftsRowsAndEnds) {
    filter_.Command(0.0f, "NOISE 1 0");
    ExpectHalves(Halves(0.5f), "no amount");
    filter_.Command(0.0f, "NOISE 1 1");
    EXPECT_NEAR(PostCurves::NoiseStrength(filter_, 0.0f), 0.61f, 0.01f);
    const auto p = Halves(0.0f);
    int moved = 0;
    // Column 300 is 20 pixels left of the edge and pure red in a still frame. A step of 8 rows is
    // about one captured texel, so the 60 samples fall on nearly as many different texel rows.
    for (int y = 0; y < kHeight; y += 8) moved += !Near(At(p, 300, y), 0xFF0000);
    EXPECT_GT(moved, 10) << "rows shifted sideways";
    // The frame is drawn for its side effect: the noise flag drops when the curve is evaluated at
    // the end of the duration.
    Halves(1.0f);
    EXPECT_FALSE(filter_.noiseOn) << "over after its duration";
    ExpectHalves(Halves(1.1f), "after the noise");
}

TEST_F(FilterPassesTest, NoiseTakesPrecedenceOverBlur) {
    // Both effects are on, and noise of amount 0 leaves the picture still. Red four texels from
    // the edge therefore shows that the blur did not run, as it would have mixed blue in.
    filter_.Command(0.0f, "BLUR FADEIN 100 1");
    filter_.Command(0.0f, "NOISE 100 0");
    EXPECT_TRUE(Near(At(Halves(1.0f), 280, 10), 0xFF0000)) << "not blurred";
}

TEST_F(FilterPassesTest, LensPinchesAndMagnifies) {
    // With amplitude 0 the grid is flat and gives the reference picture: x 200 lies inside the
    // square, which starts at 160, and x 140 lies outside.
    filter_.Command(0.0f, "LENS FADEOUT 10 0 0");
    const auto flat = Square(5.0f);
    EXPECT_EQ(PostCurves::LensStrength(filter_, 5.0f), 0.0f);
    EXPECT_TRUE(Near(At(flat, 200, 240), 0xFFFFFF));
    EXPECT_TRUE(Near(At(flat, 140, 240), 0x000000));

    filter_.Command(0.0f, "LENS FADEOUT 10 3.2 0");
    // Half the time is left, so 3.2 * 0.5 = 1.6. The last argument, 0, makes the cosine factor 1.
    EXPECT_NEAR(PostCurves::LensStrength(filter_, 5.0f), 1.6f, 1e-5f);
    const auto pinched = Square(5.0f);
    EXPECT_TRUE(Near(At(pinched, 200, 240), 0x000000)) << "the square shrinks towards the centre";
    EXPECT_TRUE(Near(At(pinched, 320, 240), 0xFFFFFF));
    EXPECT_TRUE(Near(At(pinched, 5, 5), 0x000000)) << "corners outside the circle stay";

    // The sign picks the direction. At half time the strength is -0.8, and the square now reaches
    // past its flat border at 160 to cover x 140.
    filter_.Command(0.0f, "LENS FADEOUT 10 -1.6 0");
    const auto magnified = Square(5.0f);
    EXPECT_TRUE(Near(At(magnified, 140, 240), 0xFFFFFF)) << "the square grows";
    filter_.Command(0.0f, "LENS OFF");
    EXPECT_FALSE(filter_.lensOn);
}

TEST_F(FilterPassesTest, LensCurves) {
    filter_.Command(0.0f, "LENS FADEOUT 2 0.5 3");
    // Amplitude 0.5, times the half of the fade, times the cosine of 3 * 0.5. Fading in uses the
    // sine instead, so the results are about 0.018 and 0.249.
    EXPECT_NEAR(PostCurves::LensStrength(filter_, 1.0f), 0.5f * 0.5f * std::cos(1.5f), 1e-6f);
    filter_.Command(0.0f, "LENS FADEIN 2 0.5 3");
    EXPECT_NEAR(PostCurves::LensStrength(filter_, 1.0f), 0.5f * 0.5f * std::sin(1.5f), 1e-6f);
    EXPECT_TRUE(filter_.lensOn);
    // Evaluating the curve also switches the effect off once the time is up, so this call must
    // come before the flag is checked.
    EXPECT_NEAR(PostCurves::LensStrength(filter_, 2.0f), 0.0f, 1e-6f);
    EXPECT_FALSE(filter_.lensOn) << "off once its time is over";
}

TEST_F(FilterPassesTest, UnderwaterKeepsTheBorderAndRipplesInside) {
    filter_.Command(0.0f, "UNDERWATER FADEIN 0 1 0");
    ExpectHalves(Halves(3.0f), "no amplitude");
    filter_.Command(0.0f, "UNDERWATER FADEIN 0 1 0.05");
    EXPECT_EQ(PostCurves::UnderwaterStrength(filter_, 50.0f), 0.05f) << "no duration: full strength for good";
    EXPECT_TRUE(filter_.underwaterOn);
    const auto p = Halves(3.0f);
    // The corner vertices stay; the wrapped sampling only tints the outermost pixels.
    EXPECT_GT(coretest::Channel(At(p, 1, 1), 16), 0x80);
    EXPECT_GT(coretest::Channel(At(p, 638, 478), 0), 0x80);
    int changed = 0;
    for (int x = 240; x < 400; x += 4) changed += !Near(At(p, x, 240), x < 320 ? 0xFF0000 : 0x0000FF);
    EXPECT_GT(changed, 0) << "the inside ripples";
    filter_.Command(0.0f, "UNDERWATER FADEOUT 1 1 0.05");
    // The value is not needed. The call is made because reading the curve at the end of the
    // fade-out clears the flag.
    PostCurves::UnderwaterStrength(filter_, 1.0f);
    EXPECT_FALSE(filter_.underwaterOn);
}

TEST_F(FilterPassesTest, WobbleIsStillAtItsTroughAndMovesAtItsPeak) {
    filter_.Command(0.0f, "WOBBLE");
    // The sine is -1 at 1.5 pi and 1 at 0.5 pi. The grid lies flat at the first and is displaced
    // most at the second.
    ExpectHalves(Halves(1.5f * kPi), "at rest");
    const auto moved = Halves(0.5f * kPi);
    int changed = 0;
    for (int y = 0; y < kHeight; y += 16) {
        for (int x = 0; x < kWidth; x += 16) changed += !Near(At(moved, x, y), x < 320 ? 0xFF0000 : 0x0000FF);
    }
    // Of the 1200 samples, the 30 in column 320 sit on the softened edge and may differ even in a
    // still frame. Requiring more than 50 means that other columns must have moved too.
    EXPECT_GT(changed, 50);
    EXPECT_TRUE(filter_.wobbleOn) << "until reset";
    filter_.Reset();
    EXPECT_FALSE(filter_.wobbleOn);
}

TEST_F(FilterPassesTest, WithoutTargetsEffectsChangeNothingVisible) {
    // Loading again replaces the targets made in SetUp. The commands then pile up without a Reset,
    // so the later rounds run with several effects switched on at once.
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    for (const char* command : {"BLUR FADEIN 10 1", "NOISE 10 1", "WOBBLE", "LENS FADEIN 10 1 1",
                                "UNDERWATER FADEIN 0 1 1", "MOTIONBLUR FADEIN 0 0.5 0 0", "CROSSFADE 1 0 0 0 0"}) {
        filter_.Command(0.0f, command);
        const auto p = Halves(0.5f);
        EXPECT_EQ(At(p, 319, 240), 0xFF0000u) << command;
        EXPECT_EQ(At(p, 320, 240), 0x0000FFu) << command;
    }
}

TEST_F(FilterPassesTest, ResetRepairsAnInterruptedFrame) {
    filter_.Command(0.0f, "CROSSFADE 1 0 1 0 7");
    device_->BeginScene();
    filter_.BeginPass(0.0f);
    filter_.BeginLayer(0, 0.0f);
    // The bottom entry, plus two pushed by BeginPass and the start of the crossfade range at layer
    // 0. EndLayer and EndPass are left out on purpose, so only Reset can bring the back buffer
    // back.
    EXPECT_EQ(filter_.stack->Depth(), 3);
    EXPECT_EQ(DisplayDevice::GetTargetWidth(), 64.0f);
    device_->EndScene();
    filter_.Reset();
    EXPECT_EQ(filter_.stack->Depth(), 1);
    EXPECT_EQ(DisplayDevice::GetTargetWidth(), 640.0f);
}

}  // namespace

namespace {

TEST_F(FilterPassesTest, PassesWorkAgainAfterTheDeviceIsReset) {
    filter_.Command(0.0f, "TRANSITION");
    Halves(0.0f);
    D3DReference::LoseDevice(device_, 1);
    // The loss is set to last for one check: the first call reports the device as still lost, and
    // the second resets it. Direct3D 8 refuses a reset while default-pool resources are held, so
    // the filter has to let go of its targets and make them again.
    EXPECT_EQ(DisplayDevice::CheckDevice(), -1);
    ASSERT_EQ(DisplayDevice::CheckDevice(), 0) << "the filter's targets do not hold the reset back";
    // The fixture draws through its own pointer, which is fetched again so that the frame below
    // uses the device as it is after the reset.
    device_ = DisplayDevice::GetDevice();
    ASSERT_NE(ResourceManager::GetTexture(filter_.frameTarget), nullptr);
    ExpectHalves(Halves(1.0f), "after the reset");
}

}  // namespace
