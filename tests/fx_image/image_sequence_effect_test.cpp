// The image-sequence effect: loading and its messages, frame timing, fades, motion, positions,
// blend commands and help tables, checked on frames drawn by the reference device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fx/effect_instances.h"
#include "fx/image_sequence_effect.h"
#include "render_core/core_fixture.h"

namespace {

using coretest::Channel;
using coretest::Messages;

// Drives one ImageEffect through Load, Start, Command and Render, and judges it both by its public
// fields and by pixels read back from a drawn frame. Each test loads solid red, green or blue
// pictures, so the colour found at a point tells which frame was drawn and where it lay. Load
// comes before Start, which sets the moment frame times count from; the times passed to FrameAt,
// ColourAt and Render are absolute, not elapsed. The last test leaves the fixture aside and walks
// the program's own effect registry.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Holds one effect and a private registry, so the effects made in these tests are registered apart
// from the program's own list.
class ImageEffectTest : public coretest::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // 32x32 solid pictures, one colour each.
        coretest::WriteTga("data/images/P1.TGA", 32, 32, coretest::Flat(32, 32, kRed), false);
        coretest::WriteTga("data/images/P2.TGA", 32, 32, coretest::Flat(32, 32, kGreen), false);
        coretest::WriteTga("data/images/P3.TGA", 32, 32, coretest::Flat(32, 32, kBlue), false);
    }

    // Renders the effect at `time` over a black frame and returns the colour at (x, y).
    uint32_t RenderAt(ImageEffect& effect, float time, int x, int y, uint32_t background = kBlack) {
        Clear(background);
        device_->BeginScene();
        EXPECT_EQ(effect.Render(time), 1);
        device_->EndScene();
        return Pixel(BackBuffer(), x, y);
    }

    // Compares red, green and blue one by one and skips alpha, so 0xFFFF0000 and 0x00FF0000 count
    // as near. The tolerance applies per channel, not to their sum.
    static bool Near(uint32_t actual, uint32_t expected, int tolerance = 8) {
        for (int shift : {16, 8, 0}) {
            if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) return false;
        }
        return true;
    }

    EffectRegistry registry_;
    ImageEffect effect_{"IMAGE_00", registry_};
};

TEST_F(ImageEffectTest, FramesFollowEachOtherAndLoop) {
    ASSERT_EQ(effect_.Load("3 0.5 P1 P2 P3"), 0);
    EXPECT_EQ(effect_.loaded, 1);
    EXPECT_EQ(effect_.count, 3);
    effect_.Start(10.0f);
    const struct {
        float time;
        int frame;
        uint32_t colour;
    } cases[] = {{10.0f, 0, kRed}, {10.6f, 1, kGreen}, {11.2f, 2, kBlue}, {11.6f, 0, kRed}, {25.3f, 0, kRed}};
    // The frame is the elapsed time divided by the frame length, cut to a whole number and wrapped
    // by the count: at 11.6 s it is 1.6 / 0.5 = 3.2, so 3, which wraps to 0; at 25.3 s it is 30.6,
    // so 30, and again 0.
    for (const auto& c : cases) {
        EXPECT_EQ(effect_.FrameAt(c.time), c.frame) << c.time;
        EXPECT_TRUE(Near(RenderAt(effect_, c.time, 10, 10), c.colour)) << c.time;
        EXPECT_EQ(RenderAt(effect_, c.time, 40, 40), 0u) << "only the picture's 32x32 are drawn";
    }
}

TEST_F(ImageEffectTest, FrameIndexStaysInRangeForOddTimesAndLengths) {
    ASSERT_EQ(effect_.Load("3 0.5 P1 P2 P3"), 0);
    effect_.Start(10.0f);
    // 0.4 s before the start gives -0.8, which rounds down to -1 and wraps to the last frame, 2.
    // Rounding towards zero would give 0 instead.
    EXPECT_EQ(effect_.FrameAt(9.6f), 2) << "before the start the loop runs backwards";
    EXPECT_EQ(effect_.FrameAt(-1.0e30f), effect_.FrameAt(-1.0e30f));
    // A length of zero or less can't divide the time, so the effect stays on its first frame.
    for (const float length : {0.0f, -1.0f}) {
        effect_.frameLength = length;
        EXPECT_EQ(effect_.FrameAt(12.0f), 0) << length;
    }
    // 1e30 / 1e-30 is beyond a float's range and becomes infinite, with either sign; 10 s is the
    // start itself and gives zero elapsed time. Whatever frame comes out must still be a valid
    // index into the three pictures.
    for (const float t : {1.0e30f, -1.0e30f, 10.0f}) {
        effect_.frameLength = 1.0e-30f;
        const int32_t f = effect_.FrameAt(t);
        EXPECT_GE(f, 0);
        EXPECT_LT(f, 3);
    }
}

TEST_F(ImageEffectTest, FramesWithoutPictureDrawNothing) {
    // The name _ takes a place in the sequence and its share of time but holds no picture, so
    // second 1 to 2 stays empty and the loop is back at P1 by 2.5 s.
    ASSERT_EQ(effect_.Load("2 1 P1 _"), 0);
    effect_.Start(0.0f);
    EXPECT_TRUE(Near(RenderAt(effect_, 0.5f, 5, 5), kRed));
    EXPECT_EQ(RenderAt(effect_, 1.5f, 5, 5), 0u);
    EXPECT_TRUE(Near(RenderAt(effect_, 2.5f, 5, 5), kRed));
}

TEST_F(ImageEffectTest, LoadFailuresAndTheirMessages) {
    EXPECT_EQ(effect_.Load("2 1 P1"), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "ERROR: Numero de ficheros es menor que el numero de imagenes que has puesto: 2 1 P1");
    EXPECT_EQ(effect_.loaded, 0);

    // Both kinds of slash and the extension are stripped before the picture is looked up, so the
    // message names only the title MISSING.
    EXPECT_EQ(effect_.Load("1 1 SOME/DIR\\MISSING.JPG"), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Error loading data/images/MISSING");

    const size_t before = Messages().size();
    EXPECT_EQ(effect_.Load("3"), -1) << "no frame length";
    EXPECT_EQ(effect_.Load(""), -1) << "one frame by default, still no frame length";
    EXPECT_EQ(Messages().size(), before) << "without a message";

    // Zero or negative counts make an empty sequence, which is a successful load and not an error.
    EXPECT_EQ(effect_.Load("0 1"), 0);
    EXPECT_EQ(effect_.count, 0);
    EXPECT_EQ(effect_.Load("-4 1"), 0);
    EXPECT_EQ(effect_.Load("2000000000 1 P1"), -1) << "a huge count only costs what the text holds";
    EXPECT_EQ(effect_.Render(0.0f), 1);
}

TEST_F(ImageEffectTest, APicturePastTheTextureBudgetFailsItsLoadAndTheOthersStillDraw) {
    // Room for the tiles of two 32x32 pictures (one 256x256 16-bit tile each), not three.
    const uint64_t tile = ResourceManager::TextureBytes(256, 256, D3DFMT_R5G6B5);
    // The call returns the budget it replaces, kept here to be put back at the end. Two tiles of
    // 256 x 256 pixels at 2 bytes each make 262144 bytes.
    const uint64_t previous = ResourceManager::SetTextureBudget(2 * tile);
    ImageEffect other{"IMAGE_01", registry_};
    ASSERT_EQ(effect_.Load("2 1 P1 P2"), 0);
    EXPECT_EQ(other.Load("1 1 P3"), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Error loading data/images/P3");
    // The picture that failed to load isn't counted, and the two loaded before it stay usable.
    EXPECT_EQ(ImageManager::Count(), 2);
    effect_.Start(0.0f);
    EXPECT_TRUE(Near(RenderAt(effect_, 0.5f, 4, 4), kRed));
    EXPECT_TRUE(Near(RenderAt(effect_, 1.5f, 4, 4), kGreen));
    ResourceManager::SetTextureBudget(previous);
}

TEST_F(ImageEffectTest, PicturesAreSharedBetweenInstancesAndPathsAreReducedToTitles) {
    ImageEffect other{"IMAGE_01", registry_};
    ASSERT_EQ(effect_.Load("1 1 P1"), 0);
    // The folder and the .BMP ending are dropped, which leaves the title P1: the same picture
    // effect_ holds, shared by pointer and not loaded twice.
    ASSERT_EQ(other.Load("2 1 ..\\ELSEWHERE/P1.BMP P2"), 0);
    EXPECT_EQ(other.pictures[0], effect_.pictures[0]);
    EXPECT_NE(other.pictures[1], effect_.pictures[0]);
    EXPECT_EQ(ImageManager::Count(), 2);
    ASSERT_EQ(effect_.Load("1 1 P3"), 0) << "loading again replaces the list";
    EXPECT_EQ(effect_.count, 1);
    // P1 and P2 are still held by the other effect, and P3 is new.
    EXPECT_EQ(ImageManager::Count(), 3);
}

TEST_F(ImageEffectTest, FadesScaleTheAlphaAndEndInvisible) {
    ASSERT_EQ(effect_.Load("1 1 P1"), 0);
    effect_.Start(0.0f);
    effect_.Command(5.0f, "FADEIN 2");
    EXPECT_TRUE(effect_.fadeIn);
    EXPECT_EQ(effect_.ColourAt(5.0f), 0x00FFFFFFu);
    // Halfway through the fade the alpha is 0.5 * 255 = 127.5, cut to 127 or 0x7F. Only the alpha
    // changes; the colour part stays white so that the picture keeps its own colours.
    EXPECT_EQ(effect_.ColourAt(6.0f), 0x7FFFFFFFu);
    EXPECT_EQ(effect_.ColourAt(7.0f), 0xFFFFFFFFu);
    EXPECT_EQ(effect_.ColourAt(9.0f), 0xFFFFFFFFu);
    EXPECT_EQ(effect_.ColourAt(4.0f), 0x00FFFFFFu) << "before the fade began";
    EXPECT_EQ(RenderAt(effect_, 5.0f, 5, 5), 0u) << "alpha 0 draws nothing";
    const uint32_t half = RenderAt(effect_, 6.0f, 5, 5);
    EXPECT_NEAR(Channel(half, 16), 127, 6);
    EXPECT_TRUE(Near(RenderAt(effect_, 7.0f, 5, 5), kRed));

    // A new fade replaces the running one: the fade-in flag goes off, and the alpha now runs from
    // 255 down to 0 and stays there after the end.
    effect_.Command(5.0f, "FADEOUT 2");
    EXPECT_FALSE(effect_.fadeIn);
    EXPECT_TRUE(effect_.fadeOut);
    EXPECT_EQ(effect_.ColourAt(5.0f), 0xFFFFFFFFu);
    EXPECT_EQ(effect_.ColourAt(6.0f), 0x7FFFFFFFu);
    EXPECT_EQ(RenderAt(effect_, 7.0f, 5, 5), 0u);
    EXPECT_EQ(RenderAt(effect_, 30.0f, 5, 5), 0u);

    effect_.Command(5.0f, "FADEIN 0");
    EXPECT_EQ(effect_.ColourAt(5.0f), 0xFFFFFFFFu) << "a fade of no length is done at once";
    // Without a number the fade lasts one second.
    effect_.Command(5.0f, "FADEOUT");
    EXPECT_EQ(effect_.fadeDuration, 1.0f);
}

TEST_F(ImageEffectTest, VelocityFoldsTheMotionIntoThePositions) {
    ASSERT_EQ(effect_.Load("1 1 P1"), 0);
    effect_.Start(0.0f);
    effect_.Command(0.0f, "VELOCITY 10 0");
    EXPECT_TRUE(Near(RenderAt(effect_, 1.0f, 11, 5), kRed));
    EXPECT_EQ(RenderAt(effect_, 1.0f, 8, 5), 0u) << "moved 10 to the right after one second";
    // Three seconds at 10 a second are added to the stored position before the new speed takes
    // over. Without that step the picture would jump back to x = 0 when it stops.
    effect_.Command(3.0f, "VELOCITY 0 0");
    EXPECT_FLOAT_EQ(effect_.positions[0].x, 30.0f);
    for (const float t : {3.0f, 10.0f, 100.0f}) {
        EXPECT_TRUE(Near(RenderAt(effect_, t, 31, 5), kRed)) << t;
        EXPECT_EQ(RenderAt(effect_, t, 28, 5), 0u) << t;
    }
    // Left-out speeds count as 1 each, not 0, so a bare VELOCITY starts a motion.
    effect_.Command(3.0f, "VELOCITY");
    EXPECT_EQ(effect_.velocityX, 1.0f);
    EXPECT_EQ(effect_.velocityY, 1.0f);
}

TEST_F(ImageEffectTest, PositionCommandsAndTheirDefaults) {
    ASSERT_EQ(effect_.Load("3 1 P1 P2 P3"), 0);
    effect_.Start(0.0f);
    effect_.Command(0.0f, "POSITION 1 200 100");
    EXPECT_EQ(effect_.positions[1].x, 200.0f);
    EXPECT_EQ(effect_.positions[1].y, 100.0f);
    EXPECT_TRUE(Near(RenderAt(effect_, 1.5f, 210, 110), kGreen));
    EXPECT_EQ(RenderAt(effect_, 1.5f, 5, 5), 0u);

    // Only frames 0 to 2 exist. The bad index leaves the positions alone and reports the whole
    // command, yet the motion clock still restarts at the command's time.
    effect_.Command(2.0f, "POSITION 5 7 7");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ERROR: Estas pasando un frame fuera de rango: POSITION 5 7 7");
    EXPECT_EQ(effect_.positions[0].x, 0.0f);
    EXPECT_EQ(effect_.positions[1].x, 200.0f);
    EXPECT_EQ(effect_.positions[2].x, 0.0f);
    EXPECT_EQ(effect_.motionTime, 2.0f);
    effect_.Command(2.0f, "POSITION -1");
    EXPECT_EQ(Messages().size(), 2u);

    effect_.Command(2.0f, "POSITION");
    EXPECT_EQ(effect_.positions[1].x, 1.0f) << "frame 1 at (1, 1) by default";
    effect_.Command(3.0f, "POSITIONALL 50 60");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(effect_.positions[i].y, 60.0f);
    effect_.Command(3.0f, "VELOCITY 0 10");
    // At 4 s the motion has covered 10 units since 3 s; folding it in would store 10 and not 0.
    // The clock restarts here instead, so at 5 s the picture lies at y = 10 to 41. Frame 5 mod 3 =
    // 2 makes it the blue one.
    effect_.Command(4.0f, "POSITIONALL 0 0");
    EXPECT_EQ(effect_.positions[0].y, 0.0f) << "the running motion is not folded in";
    EXPECT_EQ(effect_.velocityY, 10.0f) << "and keeps running from here";
    EXPECT_TRUE(Near(RenderAt(effect_, 5.0f, 5, 12), kBlue));
    EXPECT_EQ(RenderAt(effect_, 5.0f, 5, 8), 0u);
    effect_.Command(4.0f, "LAYER 3");
    EXPECT_EQ(effect_.layer, 3) << "the base commands still work";
}

TEST_F(ImageEffectTest, BlendWordsAndReset) {
    const struct {
        const char* command;
        int mode;
    } cases[] = {
        {"BLEND ADDITIVE", 1}, {"BLEND SUBSTRACTIVE", 2}, {"BLEND MULTIPLY", 3}, {"BLEND INVERT", 4},
        {"BLEND NORMAL", 0},   {"BLEND ADDITIVE", 1},     {"BLEND SUBTRACTIVE", 0}, {"BLEND", 0},
    };
    // An unknown word selects mode 0 rather than keeping the old mode. The accepted word is
    // SUBSTRACTIVE; SUBTRACTIVE is unknown, and the ADDITIVE before it gives the mode something to
    // fall back from.
    for (const auto& c : cases) {
        effect_.Command(0.0f, c.command);
        EXPECT_EQ(effect_.blendMode, c.mode) << c.command;
    }
    ASSERT_EQ(effect_.Load("1 1 P2"), 0);
    effect_.Start(0.0f);
    effect_.Command(0.0f, "BLEND ADDITIVE");
    EXPECT_TRUE(Near(RenderAt(effect_, 0.5f, 5, 5, 0xFFFF0000u), 0xFFFF00u)) << "added to the red background";
    effect_.Command(0.0f, "BLEND MULTIPLY");
    EXPECT_EQ(RenderAt(effect_, 0.5f, 5, 5, 0xFFFF0000u), 0u) << "green times red";

    effect_.Command(0.0f, "VELOCITY 5 5");
    effect_.Command(0.0f, "FADEIN 3");
    effect_.Command(0.0f, "POSITION 0 40 40");
    // Reset clears the blend mode, fade and speed, but keeps what was loaded and where it was
    // placed.
    effect_.Reset();
    EXPECT_EQ(effect_.blendMode, 0);
    EXPECT_FALSE(effect_.fadeIn);
    EXPECT_EQ(effect_.velocityX, 0.0f);
    EXPECT_EQ(effect_.positions[0].x, 40.0f) << "positions stay";
    EXPECT_EQ(effect_.count, 1);
}

TEST_F(ImageEffectTest, UnloadedOrShutEffectsDrawNothing) {
    effect_.Start(0.0f);
    EXPECT_EQ(RenderAt(effect_, 0.0f, 5, 5), 0u);
    // With no pictures there are no positions to change, and both commands must cope with that.
    effect_.Command(0.0f, "VELOCITY 1 1");
    effect_.Command(0.0f, "POSITIONALL 3 3");
    EXPECT_EQ(effect_.Stop(), 0);
    ASSERT_EQ(effect_.Load("1 1 P1"), 0);
    EXPECT_EQ(effect_.Shut(), 0);
    // The flag alone doesn't tell whether there is something to draw after a Shut; count does.
    EXPECT_EQ(effect_.loaded, 1) << "Shut leaves the flag";
    EXPECT_EQ(effect_.count, 0);
    EXPECT_EQ(RenderAt(effect_, 0.0f, 5, 5), 0u);
    EXPECT_EQ(effect_.Shut(), 0);
}

TEST_F(ImageEffectTest, HelpTables) {
    const HelpEntry* table = nullptr;
    ASSERT_EQ(effect_.GetLoadHelp(&table), 1);
    EXPECT_STREQ(table[0].syntax, "nimages framelength name1 name2 ... namen");
    EXPECT_STREQ(table[0].description,
                 "nimages: number of images\r\nframelength: how much time each frame will be displayed\r\n"
                 "Note: Images will be loaded from data/images/");
    ASSERT_EQ(effect_.GetCommandHelp(&table), 10);
    EXPECT_STREQ(table[0].syntax, "POSITION iFrame x y");
    EXPECT_STREQ(table[0].description, "Updates position of iFrame(from 0 to nimages-1)");
    // The help shows the same spelling that the BLEND command accepts.
    EXPECT_STREQ(table[4].syntax, "BLEND SUBSTRACTIVE");
    EXPECT_STREQ(table[9].syntax, "FADEOUT time");
    EXPECT_STREQ(table[9].description, "does a fade out");
}

TEST(ImageInstances, ThirtyTwoInstancesAreRegistered) {
    LinkEffectInstances();
    for (int i = 0; i < 32; ++i) {
        char name[16];
        snprintf(name, sizeof name, "IMAGE_%02d", i);
        Effect* e = EffectRegistry::Program().Find(name);
        ASSERT_NE(e, nullptr) << name;
        // Find returns the Effect base type, so the cast checks that the name belongs to an image
        // effect and not to another kind.
        EXPECT_NE(dynamic_cast<ImageEffect*>(e), nullptr) << name;
    }
    EXPECT_EQ(EffectRegistry::Program().Find("IMAGE_32"), nullptr);
    // Newest first: IMAGE_31 is met before IMAGE_00.
    int first = -1;
    int last = -1;
    int index = 0;
    // The list is followed through the next pointers, counting places; both names were found
    // above, so both places get set.
    for (const Effect* e = EffectRegistry::Program().First(); e; e = e->next, ++index) {
        if (std::strcmp(e->name, "IMAGE_31") == 0) first = index;
        if (std::strcmp(e->name, "IMAGE_00") == 0) last = index;
    }
    EXPECT_LT(first, last);
}

}  // namespace
