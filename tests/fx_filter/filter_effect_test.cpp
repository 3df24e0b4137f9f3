// The post-processing filter's state: loading with and without render targets and the load
// failure message, every command word and its defaults, reset, help tables, the background
// colour of the frame and the colour fade.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "filter_fixture.h"
#include "render/deformers.h"
#include "render/shader.h"
#include "render/shader_manager.h"

namespace {

using coretest::Messages;
using filtertest::FilterFixture;
using filtertest::Traces;

// Colours are compared as 0x00RRGGBB, with the top byte left at 0.
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr char kFailure[] =
    "ERROR: Failed to initialize render to texture infrastructure. If your card supports this consider updating "
    "your drivers";

class FilterEffectTest : public FilterFixture {};

TEST_F(FilterEffectTest, LoadsWithAndWithoutRenderTargets) {
    EXPECT_EQ(FilterEffect::Instance, &filter_);
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    EXPECT_TRUE(filter_.loaded);
    // A slot of -1 means that no target is held; Shut must bring the slots back to it.
    EXPECT_EQ(filter_.frameTarget, -1);
    EXPECT_EQ(filter_.crossfadeTarget, -1);
    // The target stack is made even without render targets, and starts at a depth of 1.
    ASSERT_NE(filter_.stack, nullptr);
    EXPECT_EQ(filter_.stack->Depth(), 1);
    EXPECT_EQ(filter_.Load("ANYTHING ELSE"), 0) << "any other text is the same";

    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    EXPECT_TRUE(filter_.loaded);
    for (const int32_t slot : {filter_.frameTarget, filter_.motionBlurTarget, filter_.crossfadeTarget}) {
        IDirect3DTexture8* texture = ResourceManager::GetTexture(slot);
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC desc{};
        IDirect3DSurface8* level = nullptr;
        // GetSurfaceLevel adds a reference to the surface it hands out, so each pass of the loop
        // has to release it.
        texture->GetSurfaceLevel(0, &level);
        level->GetDesc(&desc);
        level->Release();
        EXPECT_EQ(desc.Width, 64u);
        EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
        // The size halves from 64 through 32, 16, 8, 4 and 2 down to 1, which makes 7 levels.
        EXPECT_EQ(texture->GetLevelCount(), 7u) << "a full mip chain";
    }
    // The depth target is looked up as a surface, not as a texture, so it is checked apart from
    // the three in the loop.
    EXPECT_NE(ResourceManager::GetSurface(filter_.depthTarget), nullptr);
    EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(filter_.Shut(), 0);
    EXPECT_FALSE(filter_.loaded);
    EXPECT_EQ(filter_.frameTarget, -1);
    EXPECT_EQ(filter_.depthTarget, -1);
    EXPECT_EQ(filter_.stack, nullptr);
}

TEST_F(FilterEffectTest, LoadFailsWithItsMessageWhenTargetsCannotBeMade) {
    RenderTargetWidth = 1 << 20;  // beyond any texture the device makes
    EXPECT_EQ(filter_.Load("RENDERTARGET"), -1);
    // More than one target failed, yet the user gets a single message.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], kFailure);
    EXPECT_FALSE(filter_.loaded);
    EXPECT_EQ(filter_.motionBlurTarget, -1) << "not tried once the first two failed";
    RenderTargetWidth = filtertest::kTargetSize;
}

TEST_F(FilterEffectTest, LoadingAgainClearsEverything) {
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    for (const char* command : {"BACKGROUND 1 1 1", "NOISE", "LENS FADEIN", "BLUR", "UNDERWATER", "WOBBLE",
                                "TRANSITION", "FADEIN 1", "FADEOUT 1", "MOTIONBLUR", "CROSSFADE"}) {
        filter_.Command(0.0f, command);
    }
    // Round 0 clears the state through a second Load and round 1 through Reset; both must end in
    // the same blank state.
    for (const int round : {0, 1}) {
        if (round == 0) {
            ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
        } else {
            // The Load of round 0 has already cleared everything, so some state is switched on
            // again to give Reset something to clear.
            for (const char* command : {"BACKGROUND 1 1 1", "NOISE", "WOBBLE", "FADEIN 1", "CROSSFADE"}) {
                filter_.Command(0.0f, command);
            }
            ASSERT_EQ(filter_.Reset(), 0);
        }
        EXPECT_EQ(filter_.backgroundColor, 0u);
        EXPECT_FALSE(filter_.noiseOn || filter_.lensOn || filter_.lensFadeIn || filter_.blurOn ||
                     filter_.underwaterOn || filter_.wobbleOn || filter_.transitionOn || filter_.colorFadeIn ||
                     filter_.colorFadeOut || filter_.motionBlurOn || filter_.crossfadeOn || filter_.renderToTexture)
            << round;
    }
}

TEST_F(FilterEffectTest, CommandsSetTheirStateWithDefaults) {
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    // A time other than 0 shows that each start field takes the time of the command and is not
    // just left at its default.
    const float t = 7.0f;
    struct Case {
        const char* text;
        // Some of the checks capture t, so a plain function pointer could not hold them.
        std::function<bool(const FilterEffect&)> check;
    };
    // A colour component is limited to 0..1, multiplied by 255 and cut to a whole number: 0.5
    // gives 127.5 and so 0x7F, 0.2 gives 0x33, 2 gives 0xFF and -1 gives 0x00. Missing components
    // count as 1, so BACKGROUND alone is white and BACKGROUND 0.2 is 0x0033FFFF.
    const Case cases[] = {
        {"BACKGROUND 1 0.5 0", [](const FilterEffect& f) { return f.backgroundColor == 0x00FF7F00u; }},
        {"BACKGROUND", [](const FilterEffect& f) { return f.backgroundColor == kWhite; }},
        {"BACKGROUND 0.2", [](const FilterEffect& f) { return f.backgroundColor == 0x0033FFFFu; }},
        {"BACKGROUND 2 -1 0.5", [](const FilterEffect& f) { return f.backgroundColor == 0x00FF007Fu; }},
        {"\tBACKGROUND  0 \t 0 0 EXTRA", [](const FilterEffect& f) { return f.backgroundColor == 0u; }},
        {"FADEIN 3 0.5 0.25 0",
         [=](const FilterEffect& f) {
             // The fade keeps its colour as the numbers given; they are turned into bytes only
             // when ColorFadeAt builds the overlay colour.
             return f.colorFadeIn && !f.colorFadeOut && f.colorFadeDuration == 3.0f && f.colorFadeRed == 0.5f &&
                    f.colorFadeGreen == 0.25f && f.colorFadeBlue == 0.0f && f.colorFadeStart == t;
         }},
        {"FADEOUT",
         [](const FilterEffect& f) {
             // Without parameters the fade lasts 1 second and is white.
             return f.colorFadeOut && f.colorFadeDuration == 1.0f && f.colorFadeRed == 1.0f && f.colorFadeBlue == 1.0f;
         }},
        {"NOISE 2",
         [=](const FilterEffect& f) {
             return f.noiseOn && f.noiseDuration == 2.0f && f.noiseAmount == 1.0f && f.noiseStart == t;
         }},
        {"LENS FADEOUT 2 0.5 3",
         [=](const FilterEffect& f) {
             // FADEOUT leaves the lens on and only changes its direction; LENS OFF is what turns
             // it off.
             return f.lensOn && !f.lensFadeIn && f.lensDuration == 2.0f && f.lensStrength == 0.5f &&
                    f.lensFrequency == 3.0f && f.lensStart == t;
         }},
        {"LENS FADEIN", [](const FilterEffect& f) { return f.lensOn && f.lensFadeIn && f.lensStrength == 1.0f; }},
        {"LENS OFF", [](const FilterEffect& f) { return !f.lensOn; }},
        {"BLUR FADEIN 4 0.5",
         [=](const FilterEffect& f) {
             // The direction word is matched with its case. The next case writes fadein in lower
             // case: the blur still starts, but not as a fade in.
             return f.blurOn && f.blurFadeIn && f.blurDuration == 4.0f && f.blurStrength == 0.5f && f.blurStart == t;
         }},
        {"BLUR fadein", [](const FilterEffect& f) { return f.blurOn && !f.blurFadeIn; }},
        {"WOBBLE", [](const FilterEffect& f) { return f.wobbleOn; }},
        {"TRANSITION", [](const FilterEffect& f) { return f.transitionOn; }},
        {"UNDERWATER FADEIN 0 2 0.1",
         [=](const FilterEffect& f) {
             // A duration of 0 is kept as given and not replaced by a default.
             return f.underwaterOn && f.underwaterFadeIn && f.underwaterDuration == 0.0f &&
                    f.underwaterFrequency == 2.0f && f.underwaterAmplitude == 0.1f && f.underwaterStart == t;
         }},
        {"MOTIONBLUR FADEIN 1 0 2 5",
         [](const FilterEffect& f) {
             // The parameters are time 1, factor 0 and layers 2 to 5. The blur is not on after
             // this command, yet its direction and layers are stored.
             return !f.motionBlurOn && f.motionBlurFadeIn && f.motionBlurStartLayer == 2 && f.motionBlurEndLayer == 5;
         }},
        {"MOTIONBLUR FADEOUT 1 0.25 3 4",
         [=](const FilterEffect& f) {
             // Here the factor is 0.25 and the blur is on, with 4 as its end layer. The bare
             // MOTIONBLUR that follows must bring the end layer back to its default of 1.
             return f.motionBlurOn && !f.motionBlurFadeIn && f.motionBlurFactor == 0.25f &&
                    f.motionBlurEndLayer == 4 && f.motionBlurStart == t;
         }},
        {"MOTIONBLUR", [](const FilterEffect& f) { return f.motionBlurOn && f.motionBlurEndLayer == 1; }},
        {"MOTIONBLUROFF", [](const FilterEffect& f) { return !f.motionBlurOn; }},
        {"CROSSFADE 2 0 1 2 3",
         [=](const FilterEffect& f) {
             // The parameters are the time, the start and end grade, then the start and end layer.
             // The bare CROSSFADE that follows must replace layers 2 and 3 with the default of 1
             // for both.
             return f.crossfadeOn && f.crossfadeDuration == 2.0f && f.crossfadeStartGrade == 0.0f &&
                    f.crossfadeEndGrade == 1.0f && f.crossfadeStartLayer == 2 && f.crossfadeEndLayer == 3 &&
                    f.crossfadeStart == t;
         }},
        {"CROSSFADE", [](const FilterEffect& f) { return f.crossfadeStartLayer == 1 && f.crossfadeEndLayer == 1; }},
        {"CROSSFADEOFF", [](const FilterEffect& f) { return !f.crossfadeOn; }},
        {"BYPASS ON", [](const FilterEffect& f) { return f.renderToTexture; }},
        {"BYPASS OFF", [](const FilterEffect& f) { return !f.renderToTexture; }},
    };
    // The cases run in order on one filter with no reload between them. An OFF case proves
    // something only because a case before it switched that state on, so the order of the table
    // matters.
    for (const Case& c : cases) {
        EXPECT_EQ(filter_.Command(t, c.text), 0);
        EXPECT_TRUE(c.check(filter_)) << c.text;
    }
}

TEST_F(FilterEffectTest, UnknownWordsEmptyTextsAndLayerDoNothing) {
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    // Blue is set first, so that a wrongly accepted BACKGROUNDS or background would show as a
    // change to white.
    filter_.Command(0.0f, "BACKGROUND 0 0 1");
    // A command word must match whole and in upper case, so BACKGROUNDS, NOISEX and LENSOFF are
    // unknown. LAYER 5 has no effect either: unlike the base class, the filter does not take its
    // layer from a command.
    for (const char* text : {"", "   ", "LAYER 5", "BACKGROUNDS 1 1 1", "background 1 1 1", "NOISEX", "LENSOFF"}) {
        EXPECT_EQ(filter_.Command(0.0f, text), 0) << text;
    }
    EXPECT_EQ(filter_.layer, 0);
    EXPECT_EQ(filter_.backgroundColor, 0x000000FFu);
    EXPECT_FALSE(filter_.noiseOn || filter_.lensOn);
    EXPECT_EQ(filter_.Command(0.0f, nullptr), 0);
}

TEST_F(FilterEffectTest, ShaderCommandAttachesTheSharedDeformers) {
    ASSERT_EQ(ShaderManager::Init(), 0);
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    // NULL is the name of a shader here, and the lookup has to find it.
    Shader* shader = ShaderManager::FindByName("NULL");
    ASSERT_NE(shader, nullptr);
    // After the direction come the duration 2, the amplitudes 0.1, 0.2 and 0.3 for x, y and z, the
    // spatial frequency 4 and the time frequency 5. The start is the command's own time, 3.
    filter_.Command(3.0f, "SHADER NULL NOISE FADEIN 2 0.1 0.2 0.3 4 5");
    EXPECT_EQ(shader->deformer, &Deformers::Noise());
    // This refers to the one shared noise deformer, so the later NOISE command is seen through it
    // without fetching it again. Shaders that use this deformer share its parameters too.
    const NoiseDeformer& noise = Deformers::Noise();
    EXPECT_TRUE(noise.fadeIn);
    EXPECT_EQ(noise.duration, 2.0f);
    EXPECT_EQ(noise.start, 3.0f);
    EXPECT_EQ(noise.amplitudeX, 0.1f);
    EXPECT_EQ(noise.amplitudeY, 0.2f);
    EXPECT_EQ(noise.amplitudeZ, 0.3f);
    EXPECT_EQ(noise.spatialFrequency, 4.0f);
    EXPECT_EQ(noise.timeFrequency, 5.0f);
    // Only the duration 1 and the x amplitude 9 are given. The values of the command before must
    // not remain in the others.
    filter_.Command(4.0f, "SHADER NULL NOISE FADEOUT 1 9");
    EXPECT_FALSE(noise.fadeIn);
    EXPECT_EQ(noise.amplitudeX, 9.0f);
    EXPECT_EQ(noise.timeFrequency, 0.0f) << "missing parameters read as 0";
    filter_.Command(0.0f, "SHADER NULL NOISENORMAL");
    EXPECT_EQ(shader->deformer, &Deformers::NormalNoise());
    filter_.Command(0.0f, "SHADER NULL TWIST");
    EXPECT_EQ(shader->deformer, &Deformers::Twist());
    filter_.Command(0.0f, "SHADER NULL NONE");
    EXPECT_EQ(shader->deformer, nullptr);
    // An unknown shader name and a missing one are both ignored. The NULL shader had its deformer
    // removed just above and must still have none.
    filter_.Command(0.0f, "SHADER MISSING TWIST");
    filter_.Command(0.0f, "SHADER");
    EXPECT_EQ(shader->deformer, nullptr);
    ShaderManager::Shutdown();
}

TEST_F(FilterEffectTest, HelpTables) {
    const HelpEntry* table = nullptr;
    ASSERT_EQ(filter_.GetLoadHelp(&table), 2);
    EXPECT_STREQ(table[0].syntax, "RENDERTARGET");
    EXPECT_STREQ(table[0].description, "enables post fx");
    EXPECT_STREQ(table[1].syntax, "NORENDERTARGET");
    EXPECT_STREQ(table[1].description, "disables post fx");
    ASSERT_EQ(filter_.GetCommandHelp(&table), 14);
    const char* syntaxes[] = {"FADEIN time r g b",
                              "FADEOUT time r g b",
                              "BACKGROUND r g b",
                              "NOISE time",
                              "LENS FADEIN time strengh frequency",
                              "LENS OFF",
                              "BLUR FADEIN time strength",
                              "BLUR FADEOUT time strength",
                              "UNDERWATER FADEIN time frequency amplitude",
                              "UNDERWATER FADEOUT time frequency amplitude",
                              "MOTIONBLUR FADEIN time factor iStartLayer iEndLayer",
                              "MOTIONBLUROFF",
                              "CROSSFADE time startgrade endgrade startlayer endlayer",
                              "CROSSFADEOFF"};
    // The texts are compared character for character and in table order, so a change to the
    // filter's help has to be made here as well.
    for (int i = 0; i < 14; ++i) EXPECT_STREQ(table[i].syntax, syntaxes[i]) << i;
    EXPECT_STREQ(table[5].description, "turns off lens effect strengh frequency");
    EXPECT_STREQ(table[10].description,
                 "Does motion blur fade in on selected layers\r\nfactor: [0..1] \r\niStartLayer-iEndLayer: range of "
                 "layers affected by blur.\r\nRequires FXFILTER COMMAND BYPYASS ON");
    EXPECT_STREQ(table[12].description,
                 "crossfade between previous render and the layer range selected in selected time\r\nRequires "
                 "FXFILTER COMMAND BYPYASS ON");
    EXPECT_EQ(filter_.Start(1.0f), 0);
    EXPECT_EQ(filter_.Stop(), 0);
    // The base Render returns 1; this one returns 0, the result the layer pass takes as finished.
    EXPECT_EQ(filter_.Render(1.0f), 0);
}

TEST_F(FilterEffectTest, BackgroundColourIsTheFrameClear) {
    // With no filter at all, the caller gets a marker value in place of a colour.
    EXPECT_EQ(FilterBackgroundColor(nullptr), kNoFilterBackground);
    for (const char* load : {"NORENDERTARGET", "RENDERTARGET"}) {
        ASSERT_EQ(filter_.Load(load), 0);
        filter_.Command(0.0f, "BACKGROUND 1 0.5 0");
        EXPECT_EQ(FilterBackgroundColor(&filter_), 0x00FF7F00u);
        EXPECT_EQ(At(Frame(0.0f), 320, 240), 0x00FF7F00u) << load;
        // A blur of strength 0 lasting 100 seconds is still on at time 1 and sends the frame
        // through the captured targets without altering its colour.
        filter_.Command(0.0f, "BLUR FADEOUT 100 0");
        EXPECT_EQ(At(Frame(1.0f), 320, 240), 0x00FF7F00u) << load << ": captured targets are cleared with it too";
    }
}

// The top byte of the result is the overlay's alpha and the rest is the fade colour. Fading out,
// alpha rises with time: at 11, half of the 2 seconds gives 127.5, cut to 0x7F. Fading in, it
// falls: after 1 of 4 seconds, 0.75 times 255 is 191.25, cut to 0xBF.
TEST_F(FilterEffectTest, ColourFadeAlphaAtItsEdges) {
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    filter_.Command(10.0f, "FADEOUT 2 0 0 0");
    EXPECT_EQ(filter_.ColorFadeAt(10.0f), 0x00000000u);
    EXPECT_EQ(filter_.ColorFadeAt(11.0f), 0x7F000000u);
    EXPECT_TRUE(filter_.colorFadeOut);
    // At the end the overlay goes away instead of staying opaque. The call also clears the fade's
    // flag, so asking for the end time changes the filter and has to come after the other times.
    EXPECT_EQ(filter_.ColorFadeAt(12.0f), 0u);
    EXPECT_FALSE(filter_.colorFadeOut) << "over at its end";

    filter_.Command(0.0f, "FADEIN 4 1 0.5 0");
    EXPECT_EQ(filter_.ColorFadeAt(0.0f), 0xFFFF7F00u);
    EXPECT_EQ(filter_.ColorFadeAt(1.0f), 0xBFFF7F00u);
    // One second early, the formula would give 1.25, more than a byte can hold, so alpha is held
    // at 0xFF.
    EXPECT_EQ(filter_.ColorFadeAt(-1.0f), 0xFFFF7F00u) << "before its start the alpha stays a byte";
    // Just before the end, 0.0025 times 255 is below 1 and is cut to 0.
    EXPECT_EQ(filter_.ColorFadeAt(3.99f) >> 24, 0u);
    EXPECT_EQ(filter_.ColorFadeAt(4.0f), 0u);
    EXPECT_FALSE(filter_.colorFadeIn);

    filter_.Command(0.0f, "FADEIN 0");
    // A duration of 0 must not lead to a division by it.
    EXPECT_EQ(filter_.ColorFadeAt(0.0f), 0u) << "a fade of no time is over at once";
    EXPECT_FALSE(filter_.colorFadeIn);
}

TEST_F(FilterEffectTest, ColourFadeCoversTheFrame) {
    for (const char* load : {"NORENDERTARGET", "RENDERTARGET"}) {
        ASSERT_EQ(filter_.Load(load), 0);
        filter_.Command(0.0f, "BACKGROUND 1 1 1");
        filter_.Command(10.0f, "FADEOUT 2 0 0 0");
        EXPECT_TRUE(Near(At(Frame(10.0f), 320, 240), 0xFFFFFF)) << load;
        // Black at alpha 0x7F over white leaves 255 - 127 = 128, or 0x80; the tolerance allows for
        // rounding in the blend.
        EXPECT_TRUE(Near(At(Frame(11.0f), 320, 240), 0x808080, 2)) << load;
        // With no overlay left to blend, the white must be exact. The pixels read here and below
        // lie in different parts of the frame, corners included, because the fade has to cover all
        // of it.
        EXPECT_EQ(At(Frame(12.0f), 0, 0), 0xFFFFFFu) << load << ": no overlay once over";
        filter_.Command(20.0f, "FADEIN 2 0 0 1");
        EXPECT_TRUE(Near(At(Frame(20.0f), 639, 479), 0x0000FF, 2)) << load;
        // After 1.5 of 2 seconds a quarter of the blue remains: red and green drop to about three
        // quarters, 0xBF, while blue stays full.
        EXPECT_TRUE(Near(At(Frame(21.5f), 10, 400), 0xBFBFFF, 3)) << load;
        EXPECT_EQ(At(Frame(22.0f), 5, 5), 0xFFFFFFu) << load;
    }
}

TEST_F(FilterEffectTest, TracesOfTheTargetStack) {
    ASSERT_EQ(filter_.Load("NORENDERTARGET"), 0);
    // The blur makes the frame go through the target stack, which writes these traces.
    filter_.Command(0.0f, "BLUR FADEOUT 1 1");
    Frame(0.5f);
    ASSERT_EQ(Traces().size(), 3u);
    EXPECT_EQ(Traces()[0], "set render target\n");
    // Only the load without render targets gives this middle trace; with them, the set and restore
    // lines stand alone.
    EXPECT_EQ(Traces()[1], "Render/Depth aux buffers weren't initialized");
    EXPECT_EQ(Traces()[2], "Restoring render target\n");
    // Traces gather until they are cleared, so the second count has to start from an empty list.
    Traces().clear();
    ASSERT_EQ(filter_.Load("RENDERTARGET"), 0);
    filter_.Command(0.0f, "BLUR FADEOUT 1 1");
    Frame(0.5f);
    ASSERT_EQ(Traces().size(), 2u);
    EXPECT_EQ(Traces()[0], "set render target\n");
    EXPECT_EQ(Traces()[1], "Restoring render target\n");
}

}  // namespace
