// Reading the scene effect's commands, the fog colour, the viewport morph curve and the
// clipping of viewports to the virtual screen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "fx/scene_command.h"
#include "fx/scene_viewport.h"

namespace {

// Infinity serves below both as an input and as an expected result, and EXPECT_EQ can compare it
// exactly. NaN equals nothing, not even itself, so a NaN result has to be checked with std::isnan
// instead.
constexpr float kInf = std::numeric_limits<float>::infinity();

// One line of script text and what the reader must make of it. Values left out of a row's braces
// are zero-initialised, so {} demands that every value is 0, and {0.2f} demands 0.2 followed by
// zeros.
struct CommandCase {
    const char* name;
    const char* text;
    SceneCommandKind kind;
    float values[SceneCommand::kMaxValues];
    const char* cameraName;
};

// Missing or unreadable numbers keep their slot and count as 0: "VIEWPORT A B 1 C" gives 0, 0, 1,
// 0, so the 1 stays the third value. A number ends at its first bad character and the rest of that
// word is dropped, which is why "2,5" reads as 2 and -3 is still the third value.
TEST(SceneCommandTest, WordsAndNumbers) {
    const CommandCase cases[] = {
        {"no word", "", SceneCommandKind::None, {}, ""},
        {"blanks only", " \t ", SceneCommandKind::None, {}, ""},
        {"layer is the base class's", "LAYER 3", SceneCommandKind::None, {}, ""},
        {"unknown word", "SPIN 3", SceneCommandKind::None, {}, ""},
        {"words compare exactly", "show", SceneCommandKind::None, {}, ""},
        {"load is accepted", "LOAD X.TXT", SceneCommandKind::Load, {}, ""},
        {"forward is accepted", "FORWARD", SceneCommandKind::Forward, {}, ""},
        {"show", "SHOW", SceneCommandKind::Show, {}, ""},
        {"hide, tab separated", "\tHIDE\t", SceneCommandKind::Hide, {}, ""},
        {"settime", "SETTIME -2.5", SceneCommandKind::SetTime, {-2.5f}, ""},
        {"settime without a number", "SETTIME", SceneCommandKind::SetTime, {0.0f}, ""},
        {"settime with a word", "SETTIME SOON", SceneCommandKind::SetTime, {0.0f}, ""},
        {"camera", "CAMERA CAMERA01", SceneCommandKind::Camera, {}, "CAMERA01"},
        {"camera without a name", "CAMERA", SceneCommandKind::Camera, {}, ""},
        {"fog on", "FOG ON 0.2 0.9 1 0 0.5", SceneCommandKind::FogOn, {0.2f, 0.9f, 1.0f, 0.0f, 0.5f}, ""},
        {"fog on with numbers missing", "FOG ON 0.2", SceneCommandKind::FogOn, {0.2f}, ""},
        {"fog off", "FOG OFF", SceneCommandKind::FogOff, {}, ""},
        {"fog with any other word", "FOG MAYBE 1 2", SceneCommandKind::FogOff, {}, ""},
        {"fog alone", "FOG", SceneCommandKind::FogOff, {}, ""},
        {"viewport", "VIEWPORT 10 20 300 200", SceneCommandKind::Viewport, {10, 20, 300, 200}, ""},
        {"viewport ignores a fifth value", "VIEWPORT 10 20 300 200 5", SceneCommandKind::Viewport, {10, 20, 300, 200},
         ""},
        {"viewport with numbers missing", "VIEWPORT 10", SceneCommandKind::Viewport, {10}, ""},
        {"viewport with words for numbers", "VIEWPORT A B 1 C", SceneCommandKind::Viewport, {0, 0, 1, 0}, ""},
        {"viewportmorph", "VIEWPORTMORPH 320 0 320 240 2", SceneCommandKind::ViewportMorph, {320, 0, 320, 240, 2},
         ""},
        {"noise", "NOISE 5 0 0.5 2", SceneCommandKind::Noise, {5, 0, 0.5f, 2}, ""},
        {"noise numbers stop at the first bad character", "NOISE 1.5X 2,5 -3", SceneCommandKind::Noise,
         {1.5f, 2.0f, -3.0f}, ""},
    };
    for (const CommandCase& c : cases) {
        const SceneCommand command = ReadSceneCommand(c.text);
        EXPECT_EQ(command.kind, c.kind) << c.name;
        // All slots are compared, including those the command has no use for, so a value left
        // unset or a surplus number stored by mistake shows up here. The index is printed straight
        // after the case's name.
        for (int i = 0; i < SceneCommand::kMaxValues; ++i) EXPECT_EQ(command.values[i], c.values[i]) << c.name << i;
        // EXPECT_STREQ treats a null pointer and "" as different, so commands without a camera
        // name must still yield an empty string.
        EXPECT_STREQ(command.name, c.cameraName) << c.name;
    }
    EXPECT_EQ(ReadSceneCommand(nullptr).kind, SceneCommandKind::None);
}

// The reader passes NaN and infinities on unchanged. -1E99 is too large for a float and becomes
// minus infinity, while 1E30 still fits. Code that uses the values has to limit them itself, as
// FogColour and ViewportCoordinate are shown to do below.
TEST(SceneCommandTest, NumbersBeyondFloatsReadAsTheLibraryReadsThem) {
    const SceneCommand command = ReadSceneCommand("VIEWPORT NAN INF -1E99 1E30");
    EXPECT_TRUE(std::isnan(command.values[0]));
    EXPECT_EQ(command.values[1], kInf);
    EXPECT_EQ(command.values[2], -kInf);
    EXPECT_EQ(command.values[3], 1.0e30f);
}

// Each channel is limited to 0..1, multiplied by 255 and cut down to a whole number, not rounded:
// 0.5 gives 127.5 and so 0x7F, 0.999 gives 254.7 and so 0xFE. NaN counts as 0. Without the limit,
// a red of 2.0 would spill into the top byte, which stays 0 here.
TEST(SceneCommandTest, FogColourChannelsStayInTheirByte) {
    const struct {
        float r, g, b;
        uint32_t colour;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, 0x00FF0000u},
        {0.5f, 0.25f, 1.0f, 0x007F3FFFu},
        {0.999f, 0.0f, 0.0f, 0x00FE0000u},
        {2.0f, -1.0f, 0.0f, 0x00FF0000u},
        {std::nanf(""), kInf, -kInf, 0x0000FF00u},
        {1.0e30f, 0.0f, 1.0f, 0x00FF00FFu},
    };
    for (const auto& c : cases) EXPECT_EQ(FogColour(c.r, c.g, c.b), c.colour) << c.r << " " << c.g << " " << c.b;
}

// The amount is 1 / (1 + exp(-3 * (elapsed - 0.15))), with elapsed = now - start. It begins at
// about 0.389, not 0, passes 0.5 after 0.15 for a duration of 2 as well as 100, and is replaced by
// exactly 1 once elapsed reaches the duration. A zero, negative or NaN duration finishes at once.
// A time before the start gives a small amount and leaves the morph unfinished.
TEST(ViewportMorphTest, TheCurveIgnoresTheDurationUntilItEnds) {
    const float atStart = 1.0f / (1.0f + std::exp(0.45f));
    const struct {
        float now;
        float start;
        float duration;
        float amount;
        bool finished;
    } cases[] = {
        {10.0f, 10.0f, 2.0f, atStart, false},
        {10.15f, 10.0f, 2.0f, 0.5f, false},
        {10.15f, 10.0f, 100.0f, 0.5f, false},
        {11.0f, 10.0f, 2.0f, 1.0f / (1.0f + std::exp(-3.0f * 0.85f)), false},
        {11.999f, 10.0f, 2.0f, 1.0f / (1.0f + std::exp(-3.0f * 1.849f)), false},
        {12.0f, 10.0f, 2.0f, 1.0f, true},
        {50.0f, 10.0f, 2.0f, 1.0f, true},
        {10.0f, 10.0f, 0.0f, 1.0f, true},
        {5.0f, 10.0f, 2.0f, 1.0f / (1.0f + std::exp(15.45f)), false},
        {10.0f, 10.0f, -1.0f, 1.0f, true},
        {10.0f, 10.0f, std::nanf(""), 1.0f, true},
        {-1.0e30f, 10.0f, 2.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected flag makes the check fail if the function
        // leaves it unwritten.
        bool finished = !c.finished;
        EXPECT_NEAR(ViewportMorphAmount(c.now, c.start, c.duration, &finished), c.amount, 1e-5f) << c.now;
        EXPECT_EQ(finished, c.finished) << c.now;
    }
    // Ties the formula used for the expected values to a plain number, since exp(0.45) is about
    // 1.568 and 1 / 2.568 is about 0.389.
    EXPECT_NEAR(atStart, 0.389f, 0.001f);
}

// The blend is linear in all four values: halfway, the width is 640 + (320 - 640) * 0.5 = 480 and
// the height 360. These numbers are exact in floats, so no tolerance is needed.
TEST(ViewportMorphTest, BlendMovesEveryValue) {
    const SceneViewport from{0, 0, 640, 480};
    const SceneViewport to{320, 0, 320, 240};
    const SceneViewport half = BlendViewports(from, to, 0.5f);
    EXPECT_EQ(half.x, 160.0f);
    EXPECT_EQ(half.y, 0.0f);
    EXPECT_EQ(half.w, 480.0f);
    EXPECT_EQ(half.h, 360.0f);
    const SceneViewport end = BlendViewports(from, to, 1.0f);
    EXPECT_EQ(end.x, 320.0f);
    EXPECT_EQ(end.w, 320.0f);
}

// Clipping cuts the edges instead of moving the rectangle: x -100 with width 300 ends at 200, so
// it becomes x 0 with width 200. A rectangle starting at 700 is pinned to x 640 with no width, yet
// keeps its height. A negative size becomes 0, and so does a NaN.
TEST(ViewportClipTest, ScriptNumbersBecomeARectangleOnTheScreen) {
    const struct {
        const char* name;
        SceneViewport in;
        SceneViewport out;
    } cases[] = {
        {"inside", {0, 0, 320, 240}, {0, 0, 320, 240}},
        {"fractions stay", {10.5f, 20.25f, 100.5f, 50.75f}, {10.5f, 20.25f, 100.5f, 50.75f}},
        {"past the right and bottom", {600, 400, 100, 100}, {600, 400, 40, 80}},
        {"left of the screen", {-100, -50, 300, 200}, {0, 0, 200, 150}},
        {"wholly outside", {700, 0, 100, 100}, {640, 0, 0, 100}},
        {"negative size", {100, 100, -50, -50}, {100, 100, 0, 0}},
        {"huge", {0, 0, 1.0e30f, 1.0e30f}, {0, 0, 640, 480}},
        {"infinite", {-kInf, 0, kInf, kInf}, {0, 0, 0, 480}},
        {"not a number", {std::nanf(""), std::nanf(""), std::nanf(""), 100}, {0, 0, 0, 100}},
    };
    for (const auto& c : cases) {
        const SceneViewport v = ClipViewport(c.in);
        EXPECT_EQ(v.x, c.out.x) << c.name;
        EXPECT_EQ(v.y, c.out.y) << c.name;
        EXPECT_EQ(v.w, c.out.w) << c.name;
        EXPECT_EQ(v.h, c.out.h) << c.name;
    }
}

// NaN becomes 0 and anything beyond a million either way is held at that limit, while ordinary
// off-screen values such as -3 pass through for ClipViewport to deal with.
TEST(ViewportClipTest, CoordinatesSaturateSoBlendsStayFinite) {
    const struct {
        float in;
        float out;
    } cases[] = {{12.5f, 12.5f}, {-3.0f, -3.0f}, {std::nanf(""), 0.0f}, {kInf, 1.0e6f}, {-kInf, -1.0e6f},
                 {1.0e30f, 1.0e6f}};
    for (const auto& c : cases) EXPECT_EQ(ViewportCoordinate(c.in), c.out) << c.in;
    // Blending an infinite coordinate with 0 could never give a finite result. Held at the limit,
    // the midpoint is -500000 for x and 500000 for the width.
    const SceneViewport from{ViewportCoordinate(-kInf), 0, ViewportCoordinate(kInf), 0};
    const SceneViewport mid = BlendViewports(from, SceneViewport{0, 0, 0, 0}, 0.5f);
    EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.w));
}

}  // namespace
