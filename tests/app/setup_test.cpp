// The setup dialog's behaviour and settings mapping, the command-line options, the window
// procedure and the dialog's font.

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/app_shell.h"
#include "app/shell/bitmap_font.h"
#include "app/shell/play_options.h"
#include "app/shell/setup_choice.h"
#include "app/shell/setup_dialog.h"
#include "platform/base/app_listeners.h"
#include "platform/base/setup_settings.h"

namespace {

// Feeds made-up clicks, keys, argument lists and window messages straight to the code under test
// and checks what comes back, with no real window. A SetupChoice comes either from the dialog
// model or from ParsePlayOptions, and ApplySetupChoice then copies it into global settings such as
// SetupSettings and RenderTargetWidth. Those globals and the registered listeners outlive a test,
// so tests that change them either put them back or set what they need first. Click presses and
// releases at a control's centre and returns the release's result, because a button acts on
// release.
int Click(SetupDialogModel& dialog, int id) {
    int x = 0, y = 0;
    dialog.ControlCentre(id, &x, &y);
    dialog.MouseDown(x, y);
    return dialog.MouseUp(x, y);
}

TEST(SetupDialog, StartsWithTheFirstResolutionAnd16BitAndNothingChecked) {
    SetupDialogModel dialog;
    EXPECT_EQ(dialog.Choice().width, 640);
    EXPECT_EQ(dialog.Choice().height, 480);
    EXPECT_TRUE(dialog.Choice().use16Bit);
    EXPECT_FALSE(dialog.Choice().windowed);
    EXPECT_FALSE(dialog.Choice().antialias);
    EXPECT_FALSE(dialog.Choice().highDetail);
    EXPECT_FALSE(dialog.Choice().textures32Bit);
    // Focus starts on Start, and the Tab counts in the tests below depend on it: one Tab reaches
    // Exit, two reach the resolution list.
    EXPECT_EQ(dialog.FocusedId(), kIdStart);
}

TEST(SetupDialog, MouseTogglesEveryControl) {
    SetupDialogModel dialog;
    EXPECT_EQ(Click(dialog, kIdWindowed), kDialogNone);
    EXPECT_EQ(Click(dialog, kIdAntialias), kDialogNone);
    EXPECT_EQ(Click(dialog, kIdHighDetail), kDialogNone);
    EXPECT_EQ(Click(dialog, kIdTextures32), kDialogNone);
    // The two bit depths exclude each other, so choosing 32 clears use16Bit without a click on the
    // other button.
    EXPECT_EQ(Click(dialog, kIdBits32), kDialogNone);
    EXPECT_TRUE(dialog.Choice().windowed);
    EXPECT_TRUE(dialog.Choice().antialias);
    EXPECT_TRUE(dialog.Choice().highDetail);
    EXPECT_TRUE(dialog.Choice().textures32Bit);
    EXPECT_FALSE(dialog.Choice().use16Bit);
    // A second click undoes a check box, whereas a bit depth is left only by choosing the other
    // one.
    Click(dialog, kIdWindowed);
    EXPECT_FALSE(dialog.Choice().windowed);
    Click(dialog, kIdBits16);
    EXPECT_TRUE(dialog.Choice().use16Bit);
}

TEST(SetupDialog, ResolutionListOpensAndPicksAnItem) {
    SetupDialogModel dialog;
    int x = 0, y = 0;
    dialog.ControlCentre(kIdResolution, &x, &y);
    dialog.MouseDown(x, y);
    dialog.MouseUp(x, y);
    ASSERT_TRUE(dialog.ListOpen());
    // Items lie below the closed box, one every 9 dialog units.
    const int itemHeight = 9 * SetupDialogModel::kPixelsPerUnit;
    // The press lands 6 units below the box's centre to reach the list, then 27 units for three
    // whole rows and half a row more, 37.5 units in all. That is the middle of the fourth row,
    // item 3. The press alone picks the item and closes the list; no release is needed.
    dialog.MouseDown(x, y + 6 * SetupDialogModel::kPixelsPerUnit + 3 * itemHeight + itemHeight / 2);
    EXPECT_FALSE(dialog.ListOpen());
    EXPECT_EQ(dialog.Choice().width, 1280);
    EXPECT_EQ(dialog.Choice().height, 1024);
}

// The display's modes follow the four original sizes; the open list shows four rows and keeps
// the selection in view, and a click picks the row under the pointer.
TEST(SetupDialog, OffersTheDisplaysModesAfterTheOriginalFour) {
    // Of the four modes given, 1280x1024 is already among the fixed sizes and the second 1920x1080
    // is a repeat, so 4 + 4 - 2 = 6 entries remain.
    const std::vector<Resolution> list = ResolutionList({{1920, 1080}, {1280, 1024}, {3840, 2160}, {1920, 1080}});
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].width, 640);
    EXPECT_EQ(list[3].width, 1280);
    EXPECT_EQ(list[4].width, 1920);
    EXPECT_EQ(list[5].width, 3840);
    // The result is an index into this same list, which is what the dialog's constructor takes as
    // its first selection; -1 means the size is not in it.
    EXPECT_EQ(FindResolution(list, 1920, 1080), 4);
    EXPECT_EQ(FindResolution(list, 1000, 1000), -1);

    constexpr uint32_t kTab = 9, kDown = 40;
    SetupDialogModel dialog(list, 4);
    EXPECT_EQ(dialog.Choice().width, 1920) << "the desktop's own mode is selected at first";
    // Two Tabs lead from Start past Exit to the resolution list, where Down changes the selection
    // while the list is still closed.
    dialog.Key(kTab, false);
    dialog.Key(kTab, false);
    dialog.Key(kDown, false);
    EXPECT_EQ(dialog.Choice().width, 3840);
    // Down on item 5, the last, neither wraps round to 640x480 nor runs past the end.
    dialog.Key(kDown, false);
    EXPECT_EQ(dialog.Choice().width, 3840) << "the last item stays selected";
    int x = 0, y = 0;
    dialog.ControlCentre(kIdResolution, &x, &y);
    dialog.MouseDown(x, y);
    dialog.MouseUp(x, y);
    ASSERT_TRUE(dialog.ListOpen());
    // Rows show items 2 to 5, so the top row is 1024x768.
    dialog.MouseDown(x, y + 6 * SetupDialogModel::kPixelsPerUnit + 9 * SetupDialogModel::kPixelsPerUnit / 2);
    // With item 5 selected and four rows shown, the first row is item 5 - 3 = 2. A pick that
    // ignored the scrolling would give item 0, 640 wide.
    EXPECT_EQ(dialog.Choice().width, 1024);
    // Draw gets no size, so the buffer must hold kWidth * kHeight pixels. The picture is not
    // checked here; the call only runs the drawing with more items than the list has rows.
    std::vector<uint32_t> pixels(static_cast<size_t>(SetupDialogModel::kWidth) * SetupDialogModel::kHeight);
    dialog.Draw(pixels.data());
}

TEST(SetupDialog, ButtonsEndTheDialogOnlyWhenReleasedOverThem) {
    SetupDialogModel dialog;
    // The model only reports the end and does not lock itself, so the same object still answers
    // the next click.
    EXPECT_EQ(Click(dialog, kIdExit), kDialogCancel);
    EXPECT_EQ(Click(dialog, kIdStart), kDialogOk);
    int x = 0, y = 0;
    dialog.ControlCentre(kIdExit, &x, &y);
    dialog.MouseDown(x, y);
    // The press was on Exit, but the release at (5, 5) is off it, so the button is let go without
    // acting.
    EXPECT_EQ(dialog.MouseUp(5, 5), kDialogNone);
}

TEST(SetupDialog, KeyboardMovesFocusTogglesAndEnds) {
    constexpr uint32_t kTab = 9, kSpace = 32, kEnter = 13, kEscape = 27, kDown = 40;
    SetupDialogModel dialog;
    dialog.Key(kTab, false);  // Exit
    dialog.Key(kTab, false);  // resolution list
    EXPECT_EQ(dialog.FocusedId(), kIdResolution);
    dialog.Key(kDown, false);
    // Two steps down from item 0 select item 2, 1024 wide.
    dialog.Key(kDown, false);
    EXPECT_EQ(dialog.Choice().width, 1024);
    dialog.Key(kTab, false);  // Windowed
    EXPECT_EQ(dialog.Key(kSpace, false), kDialogNone);
    EXPECT_TRUE(dialog.Choice().windowed);
    dialog.Key(kTab, false);  // 16 Bit
    dialog.Key(kDown, false);
    // Within the bit depth pair an arrow key moves the focus and the choice together, unlike Tab,
    // which moves the focus.
    EXPECT_FALSE(dialog.Choice().use16Bit);
    EXPECT_EQ(dialog.FocusedId(), kIdBits32);
    // The second argument reverses the direction of Tab, so the focus goes back from 32 Bit to 16
    // Bit.
    dialog.Key(kTab, true);
    EXPECT_EQ(dialog.FocusedId(), kIdBits16);
    // The focus is on a bit depth here, not on a push button, so Return falls back to starting the
    // demo.
    EXPECT_EQ(dialog.Key(kEnter, false), kDialogOk);
    EXPECT_EQ(dialog.Key(kEscape, false), kDialogCancel);
    SetupDialogModel other;
    other.Key(kTab, false);
    EXPECT_EQ(other.Key(kEnter, false), kDialogCancel) << "Return presses the focused Exit button";
}

TEST(SetupDialog, DrawsItsControlsWithText) {
    SetupDialogModel dialog;
    std::vector<uint32_t> pixels(static_cast<size_t>(SetupDialogModel::kWidth) * SetupDialogModel::kHeight);
    dialog.Draw(pixels.data());
    int x = 0, y = 0;
    dialog.ControlCentre(kIdStart, &x, &y);
    int ink = 0;
    // Counts the fully black pixels in a strip of 41 across the middle of the Start button; a face
    // without its label would leave too few.
    for (int dx = -20; dx <= 20; ++dx) ink += pixels[static_cast<size_t>(y) * SetupDialogModel::kWidth + x + dx] == 0xFF000000;
    EXPECT_GT(ink, 3) << "the button's text is drawn";
}

// One choice with the globals it must produce. Only values that ApplySetupChoice derives have
// fields of their own; plain copies such as antialias are compared with the choice itself.
struct MappingCase {
    SetupChoice choice;
    bool fullscreen;
    int32_t width, height, targetSize;
};

TEST(SetupChoiceMapping, FillsTheSettingsAndSwitches) {
    SetupChoice windowedHigh;
    windowedHigh.windowed = true;
    windowedHigh.highDetail = true;
    windowedHigh.textures32Bit = true;
    windowedHigh.use16Bit = false;
    windowedHigh.width = 1280;
    windowedHigh.height = 1024;
    const MappingCase cases[] = {
        {windowedHigh, false, 1280, 1024, 1024},
    };
    for (const MappingCase& c : cases) {
        ApplySetupChoice(c.choice);
        // The setting has the opposite sense of the choice: windowed = true must give fullscreen =
        // false.
        EXPECT_EQ(SetupSettings.fullscreen, c.fullscreen);
        EXPECT_EQ(SetupSettings.use16Bit, c.choice.use16Bit);
        EXPECT_EQ(SetupSettings.antialias, c.choice.antialias);
        EXPECT_EQ(SetupSettings.textures32Bit, c.choice.textures32Bit);
        // The texture depth is held in two globals, and both must follow the choice.
        EXPECT_EQ(Use32BitTextures, c.choice.textures32Bit);
        EXPECT_EQ(SetupSettings.width, c.width);
        EXPECT_EQ(SetupSettings.height, c.height);
        // High detail starts with square targets of 1024 while RenderTargetDetail stays automatic.
        EXPECT_EQ(RenderTargetWidth, c.targetSize);
        EXPECT_EQ(RenderTargetHeight, c.targetSize);
        EXPECT_STREQ(SetupSettings.textExtension, ".txt");
    }
    EXPECT_EQ(RenderTargetDetail, kDetailAuto) << "High Detail follows the drawing when the filter loads";
    // This part relies on the case applied just before: a default choice carries no size, so
    // 1280x1024 must survive, while windowed = false still switches to full screen.
    SetupChoice noneChosen;
    ApplySetupChoice(noneChosen);
    EXPECT_TRUE(SetupSettings.fullscreen);
    EXPECT_EQ(SetupSettings.width, 1280) << "no resolution chosen leaves the size as it was";
    EXPECT_EQ(SetupSettings.height, 1024);
}

// Builds an argument list as main would get it, with the program's name first, and has parsing
// start at index 1. No null pointer follows the last argument, so the count alone marks the end.
// The accepted mask says which command's options are allowed, and each call overwrites *result
// with 0 or -1.
PlayOptions Parse(std::vector<const char*> args, int* result, uint32_t accepted = kAcceptStart) {
    args.insert(args.begin(), "play");
    PlayOptions options;
    *result = ParsePlayOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), 1, accepted, "play",
                               &options);
    return options;
}

TEST(PlayOptionsParsing, SetupOptionsMakeTheChoiceWithoutTheDialog) {
    int result = 0;
    // A bare argument is the demo directory; it is also kept as the command line and does not
    // count as a setting, so the dialog would still appear.
    PlayOptions none = Parse({"some/dir"}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(none.anySetting);
    EXPECT_EQ(none.demoDirectory, "some/dir");
    EXPECT_EQ(none.commandLine, "some/dir");

    PlayOptions all = Parse({"--windowed", "--bits", "32", "--antialias", "--high-detail", "--textures32",
                             "--resolution", "1024x768", "--start", "12.5"},
                            &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(all.anySetting);
    EXPECT_TRUE(all.choice.windowed);
    EXPECT_FALSE(all.choice.use16Bit);
    EXPECT_TRUE(all.choice.antialias);
    EXPECT_TRUE(all.choice.highDetail);
    EXPECT_TRUE(all.choice.textures32Bit);
    EXPECT_EQ(all.choice.width, 1024);
    EXPECT_EQ(all.choice.height, 768);
    // Only the returned choice is looked at here; the options parsed above stay in their own
    // object.
    EXPECT_EQ(Parse({"--resolution", "1920x1080"}, &result).choice.width, 1920) << "any size, not only the list's";
    EXPECT_TRUE(all.hasStart);
    EXPECT_FLOAT_EQ(all.start, 12.5f);

    PlayOptions full = Parse({"--fullscreen"}, &result);
    EXPECT_TRUE(full.fullscreen);
    EXPECT_FALSE(full.choice.windowed);
    EXPECT_TRUE(full.choice.use16Bit) << "the dialog's defaults hold for options not given";

    PlayOptions traced = Parse({"--trace"}, &result);
    EXPECT_FALSE(traced.anySetting) << "--trace alone still shows the dialog";
}

// --detail names the side, or auto (High Detail); without it the dialog's choice decides.
TEST(PlayOptionsParsing, DetailChoosesThePostProcessingTargets) {
    // One command line and its outcome. For refused lines detail and targetSize are zero and never
    // compared.
    struct Case {
        std::vector<const char*> args;
        int result;
        int32_t detail;      // RenderTargetDetail once applied
        int32_t targetSize;  // RenderTargetWidth before the filter settles an automatic size
    };
    // The accepted sides run from 512 to 4096, and the rows with 256 and 8192 try the next powers
    // of two outside them. The word auto must be in lower case, trailing characters spoil a
    // number, and a missing value is refused. An explicit --detail 512 wins over --high-detail,
    // and without either the side is 512.
    const Case cases[] = {
        {.args = {"--detail", "512"}, .result = 0, .detail = 512, .targetSize = 512},
        {.args = {"--detail", "1024"}, .result = 0, .detail = 1024, .targetSize = 1024},
        {.args = {"--detail", "2048"}, .result = 0, .detail = 2048, .targetSize = 2048},
        {.args = {"--detail", "4096"}, .result = 0, .detail = 4096, .targetSize = 4096},
        {.args = {"--detail", "auto"}, .result = 0, .detail = kDetailAuto, .targetSize = 1024},
        {.args = {"--high-detail"}, .result = 0, .detail = kDetailAuto, .targetSize = 1024},
        {.args = {"--windowed"}, .result = 0, .detail = 512, .targetSize = 512},
        {.args = {"--high-detail", "--detail", "512"}, .result = 0, .detail = 512, .targetSize = 512},
        {.args = {"--detail", "256"}, .result = -1, .detail = 0, .targetSize = 0},
        {.args = {"--detail", "8192"}, .result = -1, .detail = 0, .targetSize = 0},
        {.args = {"--detail", "Auto"}, .result = -1, .detail = 0, .targetSize = 0},
        {.args = {"--detail", "1024x"}, .result = -1, .detail = 0, .targetSize = 0},
        {.args = {"--detail"}, .result = -1, .detail = 0, .targetSize = 0},
    };
    for (const Case& c : cases) {
        int result = 0;
        const PlayOptions options = Parse(c.args, &result);
        ASSERT_EQ(result, c.result) << c.args.back();
        // The assertion above has already matched the result, so only lines meant to be refused
        // skip the rest.
        if (result != 0) continue;
        EXPECT_TRUE(options.anySetting);
        ApplySetupChoice(options.choice);
        EXPECT_EQ(RenderTargetDetail, c.detail) << c.args.back();
        EXPECT_EQ(RenderTargetWidth, c.targetSize) << c.args.back();
        EXPECT_EQ(RenderTargetHeight, c.targetSize) << c.args.back();
    }
    // The targets are global, so the last accepted row, with side 512, is replaced by the default
    // choice before other tests run.
    ApplySetupChoice(SetupChoice{});
}

TEST(PlayOptionsParsing, WatchIsAnOptionOfPlayingOnly) {
    int result = 0;
    PlayOptions watched = Parse({"--watch", "demo"}, &result, kAcceptStart | kAcceptWatch);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(watched.watch);
    EXPECT_FALSE(watched.anySetting) << "--watch alone still shows the dialog";
    EXPECT_EQ(watched.demoDirectory, "demo");
    EXPECT_FALSE(Parse({"demo"}, &result, kAcceptStart | kAcceptWatch).watch);
    // The same word is refused once its bit is missing from the mask; being known to the parser is
    // not enough.
    Parse({"--watch"}, &result, kAcceptSize | kAcceptTime);
    EXPECT_EQ(result, -1) << "frame, render and check do not watch";
}

TEST(PlayOptionsParsing, NoVsyncIsAnOptionOfPlayingOnly) {
    int result = 0;
    const PlayOptions paced = Parse({"demo"}, &result, kAcceptStart | kAcceptNoVsync);
    EXPECT_FALSE(paced.noVsync) << "frames follow the display unless asked";
    // The option may stand before the directory.
    const PlayOptions unpaced = Parse({"--no-vsync", "demo"}, &result, kAcceptStart | kAcceptNoVsync);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(unpaced.noVsync);
    EXPECT_FALSE(unpaced.anySetting) << "--no-vsync alone still shows the dialog";
    Parse({"--no-vsync"}, &result, kAcceptSize | kAcceptTime);
    EXPECT_EQ(result, -1) << "offline runs have no display to keep step with";
}

TEST(PlayOptionsParsing, RefusesBadValuesAndOptionsOfOtherCommands) {
    // Each line breaks one rule: 24 is no offered depth, 320 has no height, 0x200 has zero width,
    // 9000 is too wide, a sign is not a digit, and a start may be neither negative nor absent.
    // --size is a real option but outside the default mask, --bogus is unknown, and a second
    // directory is one too many.
    for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
             {"--bits", "24"}, {"--resolution", "320"}, {"--resolution", "0x200"}, {"--resolution", "9000x10"},
             {"--resolution", "+640x480"}, {"--start", "-1"}, {"--start"}, {"--size", "10x10"},
             {"--bogus"}, {"a", "b"}}) {
        int result = 0;
        Parse(args, &result);
        EXPECT_EQ(result, -1) << args[0];
    }
    int result = 0;
    PlayOptions sized = Parse({"--size", "320x200", "--time", "4"}, &result, kAcceptSize | kAcceptTime);
    EXPECT_EQ(result, 0);
    // --size fills the options' own width and height, apart from the choice's size that
    // --resolution sets.
    EXPECT_EQ(sized.width, 320);
    EXPECT_EQ(sized.height, 200);
    EXPECT_TRUE(sized.hasTime);
    EXPECT_TRUE(sized.hasSize);
    EXPECT_FALSE(sized.stretch);
    EXPECT_TRUE(Parse({"--stretch"}, &result, kAcceptSize).stretch);
    Parse({"--stretch"}, &result, kAcceptTime);
    EXPECT_EQ(result, -1) << "--stretch goes with the commands that take --size";
}

// Implements both listener interfaces and writes to one list, so the test can check the order of
// calls across them as well as their arguments.
struct Recorder final : KeyListener, AppStateListener {
    std::vector<std::string> calls;
    void OnKeyDown(uint32_t key, int system) override { calls.push_back("down " + std::to_string(key) + " " + std::to_string(system)); }
    void OnKeyUp(uint32_t key, int system) override { calls.push_back("up " + std::to_string(key) + " " + std::to_string(system)); }
    void OnActivate(bool active) override { calls.push_back(active ? "active" : "inactive"); }
    void OnDisplayChange() override { calls.push_back("display"); }
};

TEST(WindowProcedure, PassesKeysActivationAndDisplayChangesToTheListeners) {
    Recorder recorder;
    SetKeyListener(&recorder);
    SetAppStateListener(&recorder);
    MainWindowProcedure(WindowMessage::KeyDown, 27);
    MainWindowProcedure(WindowMessage::KeyUp, 27);
    // 'X' is 88. The system variants of the key messages reach the same two methods, told apart by
    // the second argument, 1 instead of 0.
    MainWindowProcedure(WindowMessage::SysKeyDown, 'X');
    MainWindowProcedure(WindowMessage::SysKeyUp, 'X');
    MainWindowProcedure(WindowMessage::ActivateApp, 1);
    EXPECT_TRUE(IsAppActive());
    // 0x10000 is not zero, but its low 16 bits are, so it counts as deactivation.
    MainWindowProcedure(WindowMessage::ActivateApp, 0x10000);  // only the low 16 bits count
    EXPECT_FALSE(IsAppActive());
    MainWindowProcedure(WindowMessage::DisplayChange, 0);
    const std::vector<std::string> expected = {"down 27 0", "up 27 0", "down 88 1", "up 88 1",
                                               "active", "inactive", "display"};
    EXPECT_EQ(recorder.calls, expected);
    // The recorder lives on this test's stack while the listeners are global pointers; left set,
    // they would point to a dead object in later tests.
    SetKeyListener(nullptr);
    SetAppStateListener(nullptr);
    EXPECT_NE(MainWindowProcedure(WindowMessage::KeyDown, 27), 0) << "no listener: default handling";
}

TEST(WindowProcedure, SwallowsScreenSaverAndMonitorPowerAndDestroyStopsTheLoop) {
    // A result of 0 means the message was dealt with here; anything else leaves it to the default
    // handling, as for the other system command below.
    EXPECT_EQ(MainWindowProcedure(WindowMessage::SysCommand, kSysCommandScreenSave), 0);
    EXPECT_EQ(MainWindowProcedure(WindowMessage::SysCommand, kSysCommandMonitorPower), 0);
    EXPECT_NE(MainWindowProcedure(WindowMessage::SysCommand, 0xF060), 0);
    EXPECT_EQ(MainWindowProcedure(WindowMessage::Paint, 0), 0);
    // Set first, so that the check below proves Destroy cleared the flag rather than that it was
    // never set.
    SetAppRunning(true);
    MainWindowProcedure(WindowMessage::Destroy, 0);
    EXPECT_FALSE(IsAppRunning());
}

TEST(VirtualKeys, MapThePlatformKeysTheDemoUses) {
    // SDL key symbols are their characters for printable keys.
    EXPECT_EQ(VirtualKeyFromSymbol(27), 27u);
    EXPECT_EQ(VirtualKeyFromSymbol(' '), 32u);
    // Letters arrive as lower-case symbols but are known by their capitals, so 97 becomes 65;
    // digits and space keep their value.
    EXPECT_EQ(VirtualKeyFromSymbol('a'), static_cast<uint32_t>('A'));
    EXPECT_EQ(VirtualKeyFromSymbol('z'), static_cast<uint32_t>('Z'));
    EXPECT_EQ(VirtualKeyFromSymbol('0'), static_cast<uint32_t>('0'));
    EXPECT_EQ(VirtualKeyFromSymbol('9'), static_cast<uint32_t>('9'));
    // SDL sets bit 30 for keys without a character and puts the scancode in the low bits. F1 to
    // F12 are scancodes 58 to 69, so 69 gives 112 + (69 - 58) = 123.
    EXPECT_EQ(VirtualKeyFromSymbol((1 << 30) | 58), 112u) << "F1";
    EXPECT_EQ(VirtualKeyFromSymbol((1 << 30) | 69), 123u) << "F12";
}

TEST(BitmapFont, MeasuresAndClipsText) {
    EXPECT_EQ(TextWidth("", 1), 0);
    // The blank column after the last letter is not counted, hence the - 1, and an empty text is 0
    // wide rather than -1. The scale multiplies the finished width.
    EXPECT_EQ(TextWidth("Exit", 1), 4 * kGlyphAdvance - 1);
    EXPECT_EQ(TextWidth("Exit", 2), 2 * (4 * kGlyphAdvance - 1));
    std::vector<uint32_t> pixels(8 * 8, 0);
    DrawText(pixels.data(), 8, 8, -3, -3, "WW", 0xFFFFFFFF, 1);  // partly outside: clipped, no overrun
    int lit = 0;
    for (uint32_t p : pixels) lit += p != 0;
    // Text that starts outside is cut at the edge, not dropped whole, so some of its pixels must
    // remain.
    EXPECT_GT(lit, 0);
}

}  // namespace
