// The text effect: where its characters land, in which colour and alpha, what its commands
// accept, how it shows what it lacks, and that it lays a text out once, on frames drawn by the
// reference device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/effect_help.h"
#include "text_fixture.h"

namespace {

using namespace texttest;

class TextEffectTest : public TextFixture {};

const std::string kRedColor = Tag("COLOR", "1.0 0.0 0.0");

// A point of the object's x-z plane, in world units from its origin, and its expected colour.
struct Spot {
    float x;
    float z;
    uint32_t colour;
};

struct LayoutCase {
    const char* name;
    std::string data;
    const char* scale;  // SETSCALE argument, or null
    std::vector<Spot> spots;
};

class TextLayoutTest : public TextFixture, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TextLayoutTest, CharactersLandWhereThePenPutsThem) {
    const LayoutCase& c = GetParam();
    // The table is filled before the text is wired, since SETTEXT refuses an id that the table
    // does not hold.
    SetTexts({{"T1", c.data}});
    Wire();
    if (c.scale) {
        ASSERT_EQ(text_.Command(0.0f, (std::string("SETSCALE ") + c.scale).c_str()), 0);
    }
    const auto frame = Frame(1.0f);
    // Spots sit inside glyphs and in the gaps. For AA the first A covers x 0 to 1 and the pen
    // moves to 1.5, so the second covers 1.5 to 2.5: white at 0.5 and 2.0, black at 1.25 and 2.75.
    // For AZA the missing Z moves the pen from 1.5 to 2.0, which puts the last A's centre at 2.5.
    // A blank moves it from 1.5 to 8.0, for a centre at 8.5. At scale 2 the second A starts at 3
    // and is centred on 4.
    for (const Spot& s : c.spots) {
        EXPECT_EQ(At(frame, s.x, s.z), s.colour) << "at x " << s.x << " z " << s.z;
    }
    // A glyph the font lacks and a text of nothing but a break count as normal: neither may raise
    // a message.
    EXPECT_TRUE(coretest::Messages().empty()) << Joined(coretest::Messages());
}

// Glyph A is 1 wide, b ("CHAR_98") 2 wide, every glyph advances by its width + 0.5, a blank by
// 6.5, and lines are 2 apart (the height of T).
INSTANTIATE_TEST_SUITE_P(
    Layouts, TextLayoutTest,
    testing::Values(
        LayoutCase{"TwoGlyphsOneAdvanceApart", "\"AA\"", nullptr,
                   {{0.5f, 0.5f, kWhite}, {1.25f, 0.5f, kBlack}, {2.0f, 0.5f, kWhite}, {2.75f, 0.5f, kBlack}}},
        LayoutCase{"AColourChangesTheRunsAfterIt", "\"A\"" + kRedColor + "\"AA\"", nullptr,
                   {{0.5f, 0.5f, kWhite}, {2.0f, 0.5f, kRed}, {3.5f, 0.5f, kRed}}},
        LayoutCase{"ABreakStartsTheNextLineAtPenZeroOneLineAlongZ", "\"AA\"<BR></BR>\"A\"", nullptr,
                   {{0.5f, 0.5f, kWhite}, {2.0f, 0.5f, kWhite}, {0.5f, 2.5f, kWhite}, {2.0f, 2.5f, kBlack},
                    {0.5f, 1.5f, kBlack}}},
        LayoutCase{"AMissingGlyphDrawsNothingButAdvancesHalfAUnit", "\"AZA\"", nullptr,
                   {{0.5f, 0.5f, kWhite}, {1.75f, 0.5f, kBlack}, {2.5f, 0.5f, kWhite}}},
        LayoutCase{"ABlankAdvancesSixAndAHalf", "\"A A\"", nullptr,
                   {{0.5f, 0.5f, kWhite}, {4.0f, 0.5f, kBlack}, {8.5f, 0.5f, kWhite}}},
        LayoutCase{"ACharCodeNameReachesLowerCase", "\"bA\"", nullptr,
                   {{1.5f, 0.5f, kWhite}, {2.25f, 0.5f, kBlack}, {3.0f, 0.5f, kWhite}}},
        LayoutCase{"ScaleTwoDoublesGlyphsAndAdvances", "\"AA\"", "2",
                   {{1.5f, 1.5f, kWhite}, {2.5f, 1.0f, kBlack}, {4.0f, 1.5f, kWhite}}},
        LayoutCase{"ScaleTwoDoublesTheLineStep", "\"A\"<BR></BR>\"A\"", "2",
                   {{1.0f, 1.0f, kWhite}, {1.0f, 3.0f, kBlack}, {1.0f, 4.2f, kWhite}}},
        LayoutCase{"AStringOfOnlyABreakDrawsNothing", "<BR></BR>", nullptr, {{0.5f, 0.5f, kBlack}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Multiplying by 0x010101 copies the level into the three channels, 127 giving 0x7F7F7F. The level
// must be within 0 to 255, or it carries into the next channel.
uint32_t Grey(int level) { return static_cast<uint32_t>(level) * 0x010101u; }

TEST_F(TextEffectTest, AFadeInRevealsEachCharacterOneStepBehindThePrevious) {
    SetTexts({{"T1", "\"AAA\""}});
    Wire();
    ASSERT_EQ(text_.Command(10.0f, "FADEIN 2"), 0);
    const auto frame = Frame(11.0f);
    // One second into two is 0.5, and 0.5 * 255 = 127.5 is truncated to 127. Each later character
    // is one level behind, hence 126 and 125. White glyphs on black make the pixel's grey equal to
    // the alpha.
    EXPECT_EQ(At(frame, 0.5f, 0.5f), Grey(127));
    EXPECT_EQ(At(frame, 2.0f, 0.5f), Grey(126));
    EXPECT_EQ(At(frame, 3.5f, 0.5f), Grey(125));
}

TEST_F(TextEffectTest, AFadeOutRemovesTheCharactersInReadingOrder) {
    SetTexts({{"T1", "\"AAA\""}});
    Wire();
    ASSERT_EQ(text_.Command(10.0f, "FADEOUT 2"), 0);
    const auto frame = Frame(11.0f);
    // Half the fade's time has run, so the first character is down to 127, while those after it
    // lag by one level each and are still brighter.
    EXPECT_EQ(At(frame, 0.5f, 0.5f), Grey(127));
    EXPECT_EQ(At(frame, 2.0f, 0.5f), Grey(128));
    EXPECT_EQ(At(frame, 3.5f, 0.5f), Grey(129));
    EXPECT_EQ(At(Frame(13.0f), 3.5f, 0.5f), kBlack) << "over once its time is up";
}

TEST_F(TextEffectTest, ATextNeverFadedInStaysInvisible) {
    SetTexts({{"T1", "\"A\""}});
    // The wiring is done by hand here with FADEIN left out: until a fade is sent the text is
    // invisible, and that counts as a state, not as a missing part to report.
    ASSERT_EQ(text_.Command(0.0f, "SETFONT FONT_00"), 0);
    ASSERT_EQ(text_.Command(0.0f, "SETTARGET ESCENA_00 PANEL"), 0);
    ASSERT_EQ(text_.Command(0.0f, "SETTEXT T1"), 0);
    EXPECT_EQ(At(Frame(5.0f), 0.5f, 0.5f), kBlack);
    EXPECT_TRUE(coretest::Messages().empty()) << "nothing is missing";
}

struct InstantFadeCase {
    const char* command;
    uint32_t expected;  // of every character, at the very time of the command
};

class InstantFadeTest : public TextFixture, public testing::WithParamInterface<InstantFadeCase> {};

// A fade with no usable duration is complete at once: no 0/0 reaches the alpha.
TEST_P(InstantFadeTest, AFadeWithoutDurationCompletesAtOnce) {
    SetTexts({{"T1", "\"AAA\""}});
    Wire();
    // The command and the frame share time 3, so elapsed time and duration can both be 0. The text
    // is already visible from the wiring, which makes the black of the FADEOUT cases a real
    // change.
    ASSERT_EQ(text_.Command(3.0f, GetParam().command), 0);
    const auto frame = Frame(3.0f);
    // All three characters are sampled because the lag between characters must vanish too;
    // otherwise the second would show 254 instead of 255 in a fade-in.
    for (const float x : {0.5f, 2.0f, 3.5f}) EXPECT_EQ(At(frame, x, 0.5f), GetParam().expected) << "at " << x;
}

INSTANTIATE_TEST_SUITE_P(Durations, InstantFadeTest,
                         testing::Values(InstantFadeCase{"FADEIN 0", kWhite}, InstantFadeCase{"FADEIN", kWhite},
                                         InstantFadeCase{"FADEIN -1", kWhite}, InstantFadeCase{"FADEIN NAN", kWhite},
                                         InstantFadeCase{"FADEOUT 0", kBlack},
                                         InstantFadeCase{"FADEOUT -2", kBlack},
                                         InstantFadeCase{"FADEOUT NAN", kBlack}));

TEST_F(TextEffectTest, AlphaIsTruncatedAndClamped) {
    // The alpha is a fraction of 255, cut to a whole number. Values above 1 and below 0 stop at
    // the ends, and NaN has to be dealt with before the conversion, since turning it into an
    // integer is undefined in C++.
    EXPECT_EQ(TextEffect::CharacterAlpha(0.5f), 127u);
    EXPECT_EQ(TextEffect::CharacterAlpha(1.0f), 255u);
    EXPECT_EQ(TextEffect::CharacterAlpha(7.0f), 255u);
    EXPECT_EQ(TextEffect::CharacterAlpha(-0.1f), 0u);
    EXPECT_EQ(TextEffect::CharacterAlpha(NAN), 0u);
}

TEST_F(TextEffectTest, OfTwoTextsWithOneIdTheFirstIsShown) {
    SetTexts({{"SAME", "\"A\""}, {"SAME", "\"AA\""}});
    Wire("SAME");
    const auto frame = Frame(1.0f);
    EXPECT_EQ(At(frame, 0.5f, 0.5f), kWhite);
    EXPECT_EQ(At(frame, 2.0f, 0.5f), kBlack);
}

TEST_F(TextEffectTest, AnIdWithABlankIsFound) {
    SetTexts({{"TWO", "\"b\""}, {"TWO WORDS", "\"A\""}});
    // The id is the whole rest of the command. Cut at its first blank it would find TWO, whose b
    // is 2 wide and would cover x 1.5.
    Wire("TWO WORDS");
    const auto frame = Frame(1.0f);
    EXPECT_EQ(At(frame, 0.5f, 0.5f), kWhite);
    EXPECT_EQ(At(frame, 1.5f, 0.5f), kBlack) << "not the text TWO";
}

TEST_F(TextEffectTest, ATextIsLookedUpAgainWhenTheTableIsReadAgain) {
    SetTexts({{"T1", "\"A\""}});
    Wire();
    // The table is replaced after SETTEXT has found its record, so the text has to find T1 again
    // by its id instead of drawing from the old record.
    SetTexts({{"T1", "\"AA\""}});
    EXPECT_EQ(At(Frame(1.0f), 2.0f, 0.5f), kWhite) << "the new record is drawn";
    TextTable::Release();
    EXPECT_EQ(At(Frame(1.0f), 0.5f, 0.5f), kBlack);
    EXPECT_EQ(MessageCount("ERROR: TEXT_00 no tiene asignado ningun texto"), 1);
}

// In these cases a refused command shows its reason in one box and returns -1, while an accepted
// or unknown one returns 0 in silence. SETFONT is lenient: a name that is no font still returns 0,
// and the lack comes out when the text is drawn. SETTARGET checks the scene and SETTEXT the id at
// once.
struct CommandCase {
    const char* command;
    int result;
    const char* message;  // the box shown, or "" for none
};

class TextCommandTest : public TextFixture, public testing::WithParamInterface<CommandCase> {};

TEST_P(TextCommandTest, CommandsCheckWhatTheyName) {
    SetTexts({{"T1", "\"A\""}});
    EXPECT_EQ(text_.Command(0.0f, GetParam().command), GetParam().result);
    const std::string expected = GetParam().message;
    if (expected.empty()) {
        EXPECT_TRUE(coretest::Messages().empty()) << Joined(coretest::Messages());
    } else {
        ASSERT_EQ(coretest::Messages().size(), 1u) << Joined(coretest::Messages());
        EXPECT_EQ(coretest::Messages()[0], "ERROR: " + expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TextCommandTest,
    testing::Values(CommandCase{"SETTARGET ESCENA_00 PANEL", 0, ""},
                    CommandCase{"SETTARGET ESCENA_07 PANEL", -1, "Escena ESCENA_07 no existe!"},
                    CommandCase{"SETTARGET FONT_00 PANEL", -1, "Escena FONT_00 no existe!"},
                    CommandCase{"SETTARGET TEXT_01 PANEL", -1, "Escena TEXT_01 no existe!"},
                    CommandCase{"SETFONT NOFONT", 0, ""}, CommandCase{"SETFONT ESCENA_00", 0, ""},
                    CommandCase{"SETTEXT T1", 0, ""},
                    CommandCase{"SETTEXT NOPE", -1, "Texto con id NOPE no existe!"},
                    CommandCase{"SETTEXT", -1, "Texto con id  no existe!"},
                    CommandCase{"SETSCALE 2", 0, ""}, CommandCase{"FADEIN 1", 0, ""},
                    CommandCase{"LAYER 3", 0, ""}, CommandCase{"WHATEVER 1 2", 0, ""}, CommandCase{"", 0, ""}));

TEST_F(TextEffectTest, AnEffectOfAnotherClassIsNoTarget) {
    // A valid target comes first so that the refusal is seen to do two things: return -1 and drop
    // the target set before.
    ASSERT_EQ(text_.Command(0.0f, "SETTARGET ESCENA_00 PANEL"), 0);
    ASSERT_NE(text_.target, nullptr);
    EXPECT_EQ(text_.Command(0.0f, "SETTARGET FONT_00 PANEL"), -1);
    EXPECT_EQ(text_.target, nullptr);
}

TEST_F(TextEffectTest, AnEffectOfAnotherClassIsNoFont) {
    SetTexts({{"T1", "\"A\""}});
    Wire();
    ASSERT_EQ(text_.Command(0.0f, "SETFONT ESCENA_00"), 0);
    EXPECT_EQ(text_.font, nullptr);
    EXPECT_EQ(At(Frame(1.0f), 0.5f, 0.5f), kBlack);
    EXPECT_EQ(MessageCount("ERROR: TEXT_00 esta usando una font que no existe"), 1);
}

TEST_F(TextEffectTest, LayerAndCommandsShareOneText) {
    EXPECT_EQ(text_.Command(0.0f, "LAYER 4"), 0);
    EXPECT_EQ(text_.layer, 4);
    EXPECT_EQ(text_.Command(0.0f, "SETSCALE 1.5"), 0);
    EXPECT_FLOAT_EQ(text_.scale, 1.5f);
    // The time passed to Command becomes the start of the fade, and the flags exclude each other:
    // fadeOut goes on and fadeIn off.
    EXPECT_EQ(text_.Command(7.0f, "FADEOUT 3"), 0);
    EXPECT_TRUE(text_.fadeOut);
    EXPECT_FALSE(text_.fadeIn);
    EXPECT_FLOAT_EQ(text_.fadeStart, 7.0f);
    EXPECT_FLOAT_EQ(text_.fadeDuration, 3.0f);
}

struct ProblemCase {
    const char* name;
    std::vector<const char*> commands;
    const char* message;
    bool stageShut = false;  // the target scene unloaded: no object, no camera
};

class TextProblemTest : public TextFixture, public testing::WithParamInterface<ProblemCase> {};

// What is missing is checked in a fixed order: font, scene, text, object. Only the first
// problem is shown, as an ERROR message, once per start; nothing is drawn.
TEST_P(TextProblemTest, TheFirstProblemIsShownOncePerStart) {
    const ProblemCase& c = GetParam();
    SetTexts({{"T1", "\"A\""}});
    // Results are ignored because some commands, such as SETTEXT NOPE, have to fail here to leave
    // something missing. Their own messages are cleared below, before the start whose message is
    // counted.
    for (const char* command : c.commands) text_.Command(0.0f, command);
    // The scene is shut after SETTARGET has accepted it, so the text still has a target, but one
    // without objects.
    if (c.stageShut) stage_.Shut();
    coretest::Messages().clear();
    text_.Start(0.0f);
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(At(Frame(1.0f), 0.5f, 0.5f), kBlack);
    ASSERT_EQ(coretest::Messages().size(), 1u) << Joined(coretest::Messages());
    EXPECT_EQ(coretest::Messages()[0], std::string("ERROR: ") + c.message);
    text_.Start(2.0f);
    Frame(2.0f);
    Frame(2.5f);
    EXPECT_EQ(MessageCount(c.message), 2) << "a new start shows it again, once";
}

INSTANTIATE_TEST_SUITE_P(
    Problems, TextProblemTest,
    testing::Values(
        ProblemCase{"NothingSet", {}, "TEXT_00 esta usando una font que no existe"},
        ProblemCase{"NoFont", {"SETTARGET ESCENA_00 PANEL", "SETTEXT T1", "FADEIN 0"},
                    "TEXT_00 esta usando una font que no existe"},
        ProblemCase{"NotAFontBeforeNoScene", {"SETFONT ESCENA_00", "SETTEXT T1"},
                    "TEXT_00 esta usando una font que no existe"},
        ProblemCase{"NoTarget", {"SETFONT FONT_00", "SETTEXT T1", "FADEIN 0"}, "TEXT_00 no tiene asignada una escena"},
        ProblemCase{"NoSceneBeforeNoText", {"SETFONT FONT_00"}, "TEXT_00 no tiene asignada una escena"},
        ProblemCase{"NoText", {"SETFONT FONT_00", "SETTARGET ESCENA_00 PANEL", "FADEIN 0"},
                    "TEXT_00 no tiene asignado ningun texto"},
        ProblemCase{"NoTextBeforeNoObject", {"SETFONT FONT_00", "SETTARGET ESCENA_00 NOTHERE", "SETTEXT NOPE"},
                    "TEXT_00 no tiene asignado ningun texto"},
        ProblemCase{"NoObject", {"SETFONT FONT_00", "SETTARGET ESCENA_00 NOTHERE", "SETTEXT T1", "FADEIN 0"},
                    "la escena asignada no tiene un objeto que se llame NOTHERE"},
        ProblemCase{"AnUnloadedSceneHasNoObject",
                    {"SETFONT FONT_00", "SETTARGET ESCENA_00 PANEL", "SETTEXT T1", "FADEIN 0"},
                    "la escena asignada no tiene un objeto que se llame PANEL", true}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

// A catch-up resets every effect and replays the time line: its starts show nothing already
// shown, but a problem that is new after the replay, and any later start, are shown.
TEST_F(TextEffectTest, AReplayedStartShowsNothingAlreadyShown) {
    SetTexts({{"T1", "\"A\""}});
    text_.Start(0.0f);
    Frame(0.0f);
    ASSERT_EQ(MessageCount("TEXT_00 esta usando una font que no existe"), 1);
    // Reset followed by Start is how a replay looks to the effect: what was shown before the Reset
    // stays known, so the count remains 1.
    text_.Reset();
    text_.Start(0.0f);
    Frame(1.0f);
    EXPECT_EQ(MessageCount("TEXT_00 esta usando una font que no existe"), 1) << "the replay";
    text_.Reset();
    text_.Start(0.0f);
    // With the font now found, the check goes on to the next item in its order, the scene. That
    // problem has not been shown yet, so it is, even within a replay.
    ASSERT_EQ(text_.Command(0.0f, "SETFONT FONT_00"), 0);
    Frame(1.0f);
    EXPECT_EQ(MessageCount("TEXT_00 no tiene asignada una escena"), 1) << "new after the replay";
    // The text is without a font again, but this time it is started without a Reset, so the same
    // message may appear a second time. The total is then three: font, scene, font.
    ASSERT_EQ(text_.Command(0.0f, "SETFONT NONE"), 0);
    text_.Start(2.0f);
    Frame(2.0f);
    EXPECT_EQ(MessageCount("TEXT_00 esta usando una font que no existe"), 2) << "a later start";
    EXPECT_EQ(coretest::Messages().size(), 3u) << Joined(coretest::Messages());
}

TEST_F(TextEffectTest, AFontThatWasShutIsNoFont) {
    SetTexts({{"T1", "\"A\""}});
    Wire();
    // The font was valid when wired and is shut without the text being told; the frame has to
    // check it again and not rely on what SETFONT found.
    font_.Shut();
    EXPECT_EQ(At(Frame(1.0f), 0.5f, 0.5f), kBlack);
    EXPECT_EQ(MessageCount("ERROR: TEXT_00 esta usando una font que no existe"), 1);
}

// The preload loads, starts, renders once and stops every effect before the script has sent a
// command: that render reports nothing, and the text configured afterwards draws.
TEST_F(TextEffectTest, ThePreloadWarmUpReportsNothing) {
    SetTexts({{"T1", "\"A\""}});
    ASSERT_EQ(text_.Load(""), 0);
    text_.Start(0.0f);
    EXPECT_EQ(text_.Render(0.0f), 1);
    text_.Stop();
    EXPECT_TRUE(coretest::Messages().empty()) << Joined(coretest::Messages());
    Wire();
    text_.Start(1.0f);
    EXPECT_EQ(At(Frame(1.0f), 0.5f, 0.5f), kWhite);
    EXPECT_TRUE(coretest::Messages().empty()) << Joined(coretest::Messages());
}

TEST_F(TextEffectTest, AfterTheWarmUpAnUnconfiguredTextIsReported) {
    ASSERT_EQ(text_.Load(""), 0);
    text_.Start(0.0f);
    text_.Render(0.0f);
    text_.Stop();
    // The silence covers the warm-up alone. This second start is just as unwired and has to
    // report, or a script that forgot its commands would show nothing and say nothing.
    text_.Start(1.0f);
    Frame(1.0f);
    EXPECT_EQ(MessageCount("ERROR: TEXT_00 esta usando una font que no existe"), 1);
}

TEST_F(TextEffectTest, LifecycleCallsKeepTheConfiguration) {
    SetTexts({{"T1", "\"A\""}});
    Wire();
    ASSERT_EQ(text_.Command(0.0f, "SETSCALE 2"), 0);
    // None of these calls may clear what the commands set. White at (1.5, 1.5) needs font, target,
    // text, fade and scale all kept: unscaled, the A ends at x 1.
    EXPECT_EQ(text_.Stop(), 0);
    EXPECT_EQ(text_.Shut(), 0);
    EXPECT_EQ(text_.Reset(), 0);
    EXPECT_EQ(text_.Start(4.0f), 0);
    EXPECT_EQ(At(Frame(4.0f), 1.5f, 1.5f), kWhite) << "still scaled by 2";
}

TEST_F(TextEffectTest, TheHelpTablesAreTheBaseOnes) {
    const HelpEntry* table = nullptr;
    // The pointers are compared, not the contents: the effect must hand out the base tables
    // themselves. The variable is reused, so the second call has to overwrite it.
    EXPECT_EQ(text_.GetCommandHelp(&table), kBaseHelpEntries);
    EXPECT_EQ(table, kBaseCommandHelp);
    EXPECT_EQ(text_.GetLoadHelp(&table), kBaseHelpEntries);
    EXPECT_EQ(table, kBaseLoadHelp);
}

struct RelayoutCase {
    const char* name;
    const char* command;  // sent after the first frames; null: the font is loaded again
    int32_t layouts;      // after the frames that follow it
    Spot spot;            // a point of the text as drawn then
};

class TextRelayoutTest : public TextFixture, public testing::WithParamInterface<RelayoutCase> {};

// A text is laid out when it is set, not in every frame; what changes the layout lays it out
// once more, and the frames after it show the change.
TEST_P(TextRelayoutTest, LaysTheTextOutOncePerChange) {
    const RelayoutCase& c = GetParam();
    SetTexts({{"T1", "\"AA\""}, {"T2", "\"bA\""}});
    Wire();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(At(Frame(1.0f), 2.0f, 0.5f), kWhite);
    EXPECT_EQ(text_.LayoutCount(), 1);
    if (c.command) {
        ASSERT_EQ(text_.Command(1.0f, c.command), 0);
    } else {
        // The text is sent nothing here: its font is the same object, loaded anew, and the text
        // has to notice that by itself.
        ASSERT_EQ(font_.Load("FONT.TXT"), 0);
    }
    for (int frame = 0; frame < 3; ++frame) {
        // For SETSCALE 2 the spot at x 4.0 is the centre of the second A, which spans 3 to 5;
        // unscaled, the text ends at 2.5, so white there proves that the new layout is drawn.
        EXPECT_EQ(At(Frame(1.0f), c.spot.x, c.spot.z), c.spot.colour) << "frame " << frame;
    }
    EXPECT_EQ(text_.LayoutCount(), c.layouts);
    EXPECT_TRUE(coretest::Messages().empty()) << Joined(coretest::Messages());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TextRelayoutTest,
    testing::Values(RelayoutCase{"AFadeKeepsTheLayout", "FADEOUT 0", 1, {2.0f, 0.5f, kBlack}},
                    RelayoutCase{"ALayerKeepsTheLayout", "LAYER 2", 1, {2.0f, 0.5f, kWhite}},
                    RelayoutCase{"AnotherTargetKeepsTheLayout", "SETTARGET ESCENA_00 PANEL", 1, {2.0f, 0.5f, kWhite}},
                    RelayoutCase{"AScale", "SETSCALE 2", 2, {4.0f, 1.5f, kWhite}},
                    RelayoutCase{"AnotherText", "SETTEXT T2", 2, {1.5f, 0.5f, kWhite}},
                    RelayoutCase{"TheSameTextAgain", "SETTEXT T1", 2, {2.0f, 0.5f, kWhite}},
                    RelayoutCase{"TheFontAgain", "SETFONT FONT_00", 2, {2.0f, 0.5f, kWhite}},
                    RelayoutCase{"TheFontLoadedAgain", nullptr, 2, {2.0f, 0.5f, kWhite}}),
    [](const testing::TestParamInfo<RelayoutCase>& info) { return std::string(info.param.name); });

TEST_F(TextEffectTest, ATextsFileReadAgainIsLaidOutAgainOnce) {
    SetTexts({{"T1", "\"A\""}});
    Wire();
    // This frame makes the first layout; the new table makes the second, and further frames must
    // add none.
    Frame(1.0f);
    SetTexts({{"T1", "\"AA\""}});
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(At(Frame(1.0f), 2.0f, 0.5f), kWhite);
    EXPECT_EQ(text_.LayoutCount(), 2);
}

// Past the cap only the first characters are kept: here the last one kept is the first A of
// the second line and the cut falls on the A after it.
TEST_F(TextEffectTest, ATextOverTheCapIsCutWithOneMessage) {
    // The font has no glyph for Z, so 4799 of them fill the count without drawing. With the cap at
    // 4800 the first A after the break is the last character kept; the other two bring the total
    // to 4802, which shows that the break is not counted.
    const std::string unseen(static_cast<size_t>(kMaxTextCharacters) - 1, 'Z');
    SetTexts({{"T1", "\"" + unseen + "\"<BR></BR>\"AA\"" + kRedColor + "\"A\""}});
    ASSERT_EQ(coretest::Messages().size(), 1u) << Joined(coretest::Messages());
    EXPECT_EQ(coretest::Messages()[0], "ERROR: text T1 has 4802 characters: only the first 4800 are shown");
    Wire();
    for (int frame = 0; frame < 3; ++frame) {
        const auto frameNow = Frame(1.0f);
        EXPECT_EQ(At(frameNow, 0.5f, 2.5f), kWhite) << "the last character kept";
        EXPECT_EQ(At(frameNow, 2.0f, 2.5f), kBlack) << "the first one cut";
        // Uncut, the third A would be centred on x 3.5, after pens at 0 and 1.5. It follows a
        // colour change, so this checks that a new run past the cut is dropped as well.
        EXPECT_EQ(At(frameNow, 3.5f, 2.5f), kBlack) << "nothing after the cut";
    }
    EXPECT_EQ(coretest::Messages().size(), 1u) << Joined(coretest::Messages());
}

}  // namespace
