/*
 * Steps parsed scripts frame by frame at chosen times and checks which effects were called, with
 * which time, and what was traced. A step runs commands until one holds, DUMP ends the frame, or
 * the list is finished; it returns 1 to go on, 0 when the script is over and -1 for an opcode it
 * cannot run. Catch-up runs restart the list and give effects the time of the last sync point in
 * place of the frame's time. A pending wait survives such a restart, which several tests depend
 * on.
 */
#include "script/script_runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/active_list.h"
#include "fx/effect.h"
#include "fx/key_table.h"
#include "fx/runtime_state.h"
#include "platform/base/app_listeners.h"
#include "script/script_listeners.h"
#include "script_fixture.h"

namespace {

using V = std::vector<std::string>;

class ScriptRuntimeTest : public ScriptFixture {
protected:
    // Reports a module position straight to the script's sync listener, so SYNC can be tested
    // without playing any music.
    void Reached(int order, int row) { ScriptSyncListener().OnMusicPosition(order, row); }
};

// The wait starts at 10, when it is first reached, and ends once 10 + 2 = 12 is reached, with 12
// itself included. The step after the end returns 0 again.
TEST_F(ScriptRuntimeTest, WaitCountsFromTheFrameThatReachedIt) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nWAIT 2\nFXSTOP ESCENA_00"), 0);
    EXPECT_EQ(Frame(10.0f), 1);
    EXPECT_EQ(Frame(11.99f), 1);
    EXPECT_EQ(ActiveNames(), V{"ESCENA_00"});
    EXPECT_EQ(Frame(12.0f), 0);  // the wait ends, the stop runs, the script ends
    EXPECT_EQ(ActiveNames(), V{});
    EXPECT_EQ(LogOf("ESCENA_00"), (V{"ESCENA_00.Start 10.00", "ESCENA_00.Stop"}));
    EXPECT_EQ(RunTraces(), (V{"FXSTART ESCENA_00\n", "WAIT: 2.00 Start\n", "WAIT 2.000000 End\n",
                              "FXSTOP ESCENA_00\n"}));
    EXPECT_EQ(Frame(13.0f), 0);
}

// Zero seconds means holding for good, not passing at once. Many scripts here end with WAIT 0 to
// keep the script from finishing.
TEST_F(ScriptRuntimeTest, WaitZeroNeverEnds) {
    ASSERT_EQ(Parse("WAIT 0\nFXSTART ESCENA_00"), 0);
    for (float t : {0.0f, 1.0f, 100.0f, 1e6f}) EXPECT_EQ(Frame(t), 1);
    EXPECT_TRUE(LogOf("ESCENA_00.Start").empty());
    EXPECT_EQ(RunTraces(), V{"WAIT: 0.00 Start\n"});
}

// SYNCTIME compares with absolute time. At 5 the first one lets go, and SYNCTIME 4 is already
// past, so it passes in the same frame and traces only its end. Outside catch-up both effects
// receive the frame's time, 5.00.
TEST_F(ScriptRuntimeTest, SyncTimeHoldsUntilItsTime) {
    ASSERT_EQ(Parse("SYNCTIME 5\nFXSTART IMAGE_01\nSYNCTIME 4\nFXSTART TEXT_00\nWAIT 0"), 0);
    EXPECT_EQ(Frame(4.0f), 1);
    EXPECT_EQ(Frame(4.5f), 1);
    EXPECT_EQ(Frame(5.0f), 1);
    EXPECT_EQ(LogOf("IMAGE_01.Start"), V{"IMAGE_01.Start 5.00"});
    EXPECT_EQ(LogOf("TEXT_00.Start"), V{"TEXT_00.Start 5.00"});
    EXPECT_EQ(RunTraces(), (V{"FXSYNC: 5.00 Sync Start\n", "FXSYNC: 5.00 Sync End\n",
                              "FXSTART IMAGE_01\n", "FXSYNC: 4.00 Sync End\n",
                              "FXSTART TEXT_00\n", "WAIT: 0.00 Start\n"}));
}

// A single step at 20 passes the sync points 10 and 20 and holds at 25. Each effect gets the point
// it follows, so IMAGE_01 starts with 10.00 and not 20.00, and ESCENA_00, before the first point,
// with 0.00.
TEST_F(ScriptRuntimeTest, CatchUpStartsEffectsAtTheirSyncPoints) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nSYNCTIME 10\nFXSTART IMAGE_01\nFXCOMMAND IMAGE_01 FADE\n"
                    "SYNCTIME 20\nFXSTART TEXT_00\nSYNCTIME 25\nFXSTART ESCENA_00"),
              0);
    EXPECT_EQ(RunToTime(20.0f), 1);
    EXPECT_FALSE(ScriptRuntime::CatchUp());
    EXPECT_EQ(LogOf("ESCENA_00.Start"), V{"ESCENA_00.Start 0.00"});
    EXPECT_EQ(LogOf("IMAGE_01.Start"), V{"IMAGE_01.Start 10.00"});
    EXPECT_EQ(LogOf("IMAGE_01.Command"), V{"IMAGE_01.Command 10.00 FADE"});
    EXPECT_EQ(LogOf("TEXT_00.Start"), V{"TEXT_00.Start 20.00"});
    EXPECT_EQ(ActiveNames(), (V{"ESCENA_00", "IMAGE_01", "TEXT_00"}));
    EXPECT_EQ(ScriptRuntime::LastSyncPoint(), 20.0f);
    EXPECT_EQ(RunTraces(), (V{"FXSTART ESCENA_00\n", "FXSYNC: 10.00 Sync End\n",
                              "Setting last sync point to 10.000000\n", "FXSTART IMAGE_01\n",
                              "FXCOMMAND (10.00) IMAGE_01 FADE\n", "FXSYNC: 20.00 Sync End\n",
                              "Setting last sync point to 20.000000\n", "FXSTART TEXT_00\n",
                              "FXSYNC: 25.00 Sync Start\n"}));
    // Out of catch-up, effects get the frame's time again.
    EXPECT_EQ(Frame(26.0f), 0);
    EXPECT_EQ(LogOf("ESCENA_00.Start"), (V{"ESCENA_00.Start 0.00", "ESCENA_00.Start 26.00"}));
    // ESCENA_00 was already active, so starting it again moves it behind the other two.
    EXPECT_EQ(ActiveNames(), (V{"IMAGE_01", "TEXT_00", "ESCENA_00"}));
}

// Reset reaches the effects that never started as well as the active ones, in registry order.
TEST_F(ScriptRuntimeTest, ResetEmptiesTheListAndResetsEveryEffect) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nFXSTART TEXT_00\nWAIT 1"), 0);
    Frame(0.0f);
    log.clear();
    EXPECT_EQ(ScriptRuntime::Reset(), 0);
    EXPECT_EQ(ActiveNames(), V{});
    EXPECT_EQ(log, (V{"ESCENA_00.Reset", "IMAGE_01.Reset", "FILTER.Reset", "TEXT_00.Reset"}));
    log.clear();
    Frame(0.5f);  // from the first command again; the pending wait is still pending
    EXPECT_EQ(LogOf("ESCENA_00.Start"), V{"ESCENA_00.Start 0.50"});
}

// DemoControl's start-up runs the time line to -1 and then to 0. The first WAIT is reached
// at -1, stays pending through the second restart and so ends one second early.
TEST_F(ScriptRuntimeTest, FirstWaitAfterStartUpEndsOneSecondEarly) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nWAIT 5\nFXSTART TEXT_00"), 0);
    // Both runs start ESCENA_00 with 0.00, because catch-up passes the sync point and not the
    // frame's -1. The wait counts from -1, so it ends at -1 + 5 = 4, and its start is traced once,
    // as the second run finds it already pending.
    EXPECT_EQ(RunToTime(-1.0f), 1);
    EXPECT_EQ(RunToTime(0.0f), 1);
    EXPECT_EQ(LogOf("ESCENA_00.Start"), (V{"ESCENA_00.Start 0.00", "ESCENA_00.Start 0.00"}));
    EXPECT_EQ(Frame(3.9f), 1);
    EXPECT_TRUE(LogOf("TEXT_00.Start").empty());
    EXPECT_EQ(Frame(4.0f), 0);
    EXPECT_EQ(LogOf("TEXT_00.Start"), V{"TEXT_00.Start 4.00"});
    EXPECT_EQ(RunTraces(), (V{"FXSTART ESCENA_00\n", "WAIT: 5.00 Start\n", "FXSTART ESCENA_00\n",
                              "WAIT 5.000000 End\n", "FXSTART TEXT_00\n"}));
}

TEST_F(ScriptRuntimeTest, AWaitEndingDuringCatchUpAdvancesTheSyncPoint) {
    ASSERT_EQ(Parse("WAIT 2\nFXSTART IMAGE_01\nWAIT 3\nFXSTART TEXT_00"), 0);
    Frame(0.0f);
    Frame(2.0f);  // IMAGE_01 starts, the second wait starts at 2
    traces.clear();
    log.clear();
    // Restarting at 4: the pending wait (started at 2) lets the first WAIT 2 pass.
    EXPECT_EQ(RunToTime(4.0f), 1);
    EXPECT_EQ(LogOf("IMAGE_01.Start"), V{"IMAGE_01.Start 2.00"});
    EXPECT_EQ(ScriptRuntime::LastSyncPoint(), 2.0f);
    EXPECT_EQ(traces, (V{"WAIT 2.000000 End\n", "Setting last sync point to 2.000000\n",
                         "FXSTART IMAGE_01\n", "WAIT: 3.00 Start\n"}));
    EXPECT_EQ(Frame(6.99f), 1);
    EXPECT_EQ(Frame(7.0f), 0);
    EXPECT_EQ(LogOf("TEXT_00.Start"), V{"TEXT_00.Start 7.00"});
}

// Catching up, loads run (they take no time) and the play commands only note what would play;
// STOPMUSIC leaves nothing to play when the catch-up ends.
TEST_F(ScriptRuntimeTest, CatchUpRunsLoadsAndNotesThePlayCommands) {
    ASSERT_EQ(Parse("LOADMP3 S NONE.MP3\nLOADTRACK T NONE.XM\nPLAYMUSIC S LOOP\nFREEMUSIC S\n"
                    "SKIPTOTIME 3\nSTOPMUSIC\nSKIPTO 1 2\nWAIT 1"),
              0);
    EXPECT_EQ(RunToTime(0.0f), 1);
    // The missing files show that both loads really ran during catch-up. PLAYMUSIC raises no error
    // although its tune has no data, since it is only noted.
    EXPECT_EQ(messages, (V{"ERROR|Error file not found data/Music/NONE.MP3", "ERROR|data/Music/NONE.MP3 : Error loading Music",
                           "ERROR|Error file not found data/Music/NONE.XM", "ERROR|data/Music/NONE.XM : Error loading Music"}));
    EXPECT_EQ(RunTraces(), (V{"LOADMP3 S NONE.MP3\n", "LOADMP3 T NONE.XM\n", "SKIPTOTIME 3.00\n", "WAIT: 1.00 Start\n"}));
}

// The step returns 1 after DUMP, and the next frame goes on with the command behind it, so TEXT_00
// starts with that frame's time.
TEST_F(ScriptRuntimeTest, DumpLetsTheRestWaitForTheNextFrame) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nDUMP\nFXSTART TEXT_00"), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    EXPECT_TRUE(LogOf("TEXT_00.Start").empty());
    EXPECT_EQ(Frame(0.02f), 0);
    EXPECT_EQ(LogOf("TEXT_00.Start"), V{"TEXT_00.Start 0.02"});
    EXPECT_EQ(RunTraces(), (V{"FXSTART ESCENA_00\n", "DUMP\n", "FXSTART TEXT_00\n"}));
}

// DUMP leaves the first frame before the end of the list is handled. The second frame finds no
// command left and returns 0, so the loop flag does not come into play.
TEST_F(ScriptRuntimeTest, LastDumpEndsTheScriptEvenWhenLooping) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nDUMP", true), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    EXPECT_EQ(Frame(0.1f), 0);
    EXPECT_EQ(LogOf("ESCENA_00.Start").size(), 1u);
}

// Each frame makes one pass through the list. The restart waits for the next frame, so a looping
// script without any wait does not spin inside a single step.
TEST_F(ScriptRuntimeTest, LoopRestartsAfterTheLastCommand) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nFXSTOP ESCENA_00", true), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    EXPECT_EQ(Frame(1.0f), 1);
    EXPECT_EQ(LogOf("ESCENA_00"), (V{"ESCENA_00.Start 0.00", "ESCENA_00.Stop",
                                     "ESCENA_00.Start 1.00", "ESCENA_00.Stop"}));
}

// A finished script stays finished: the second step returns 0 and does not start the effect again.
TEST_F(ScriptRuntimeTest, WithoutLoopTheEndEndsTheDemo) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00"), 0);
    EXPECT_EQ(Frame(0.0f), 0);
    EXPECT_EQ(Frame(1.0f), 0);
    EXPECT_EQ(LogOf("ESCENA_00.Start").size(), 1u);
}

// Even with the loop flag set, a list without commands returns 0.
TEST_F(ScriptRuntimeTest, EmptyScriptEndsAtOnce) {
    ASSERT_EQ(Parse("", true), 0);
    EXPECT_EQ(Frame(0.0f), 0);
}

// Escape acts on release. While the key is down the step carries on and returns 1; after the
// release the next step shuts all effects, started or not, and returns 0 although the wait has not
// ended.
TEST_F(ScriptRuntimeTest, EscapeShutsEveryEffectAndEnds) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nWAIT 10"), 0);
    Frame(0.0f);
    log.clear();
    KeyTable::Program().OnKeyDown(kKeyEscape, 0);
    EXPECT_EQ(Frame(1.0f), 1);  // held: nothing yet
    EXPECT_TRUE(log.empty());
    KeyTable::Program().OnKeyUp(kKeyEscape, 0);
    EXPECT_EQ(Frame(2.0f), 0);
    EXPECT_EQ(log, (V{"ESCENA_00.Shut", "IMAGE_01.Shut", "FILTER.Shut", "TEXT_00.Shut"}));
}

// Sends the key through the listener that the parse registered, as the application would, instead
// of calling the key table directly.
TEST_F(ScriptRuntimeTest, EscapeReachesTheRuntimeThroughTheRegisteredListener) {
    ASSERT_EQ(Parse("WAIT 10"), 0);
    ASSERT_NE(GetKeyListener(), nullptr);
    GetKeyListener()->OnKeyDown(kKeyEscape, 0);
    GetKeyListener()->OnKeyUp(kKeyEscape, 0);
    EXPECT_EQ(Frame(0.0f), 0);
}

// Two presses between frames count as one, because the latch only records that the key was
// pressed. The step consumes it, so the frame at 0.1 changes nothing. The checks are relative to
// the value found at the start.
TEST_F(ScriptRuntimeTest, F1TogglesTheStatusDisplayOncePerLatchedPress) {
    ASSERT_EQ(Parse("WAIT 0"), 0);
    const bool before = ScriptRuntime::StatusDisplay();
    PressKey(kKeyF1);
    PressKey(kKeyF1);
    Frame(0.0f);
    EXPECT_EQ(ScriptRuntime::StatusDisplay(), !before);
    Frame(0.1f);
    EXPECT_EQ(ScriptRuntime::StatusDisplay(), !before);
    PressKey(kKeyF1);
    Frame(0.2f);
    EXPECT_EQ(ScriptRuntime::StatusDisplay(), before);
}

// FXSTART and FXSTOP skip the filter effect and leave a trace for each, but no message, and the
// filter never enters the active list.
TEST_F(ScriptRuntimeTest, FilterIsNeverStartedOrStopped) {
    ASSERT_EQ(Parse("FXSTART FILTER\nFXSTOP FILTER"), 0);
    Frame(0.0f);
    EXPECT_TRUE(LogOf("FILTER").empty());
    EXPECT_EQ(ActiveNames(), V{});
    EXPECT_EQ(RunTraces(), (V{"ERROR: Ignoring FXSTART FXFILTER\n",
                              "ERROR: Ignoring FXSTART FXFILTER\n"}));
}

// Start is called both times, but the effect is held only once in the list: after TEXT_00 stops, a
// single ESCENA_00 remains.
TEST_F(ScriptRuntimeTest, StartingAnActiveEffectMovesItToTheEnd) {
    ASSERT_EQ(Parse("FXSTART ESCENA_00\nFXSTART TEXT_00\nFXSTART ESCENA_00\nFXSTOP TEXT_00\nWAIT 0"), 0);
    Frame(1.0f);
    EXPECT_EQ(LogOf("ESCENA_00.Start"), (V{"ESCENA_00.Start 1.00", "ESCENA_00.Start 1.00"}));
    EXPECT_EQ(ActiveNames(), V{"ESCENA_00"});
}

TEST_F(ScriptRuntimeTest, FxCommandsReachTheirEffects) {
    ASSERT_EQ(Parse("FXSHUT TEXT_00\nFXCOMMAND IMAGE_01 LAYER 7 now\nFXLAYER ESCENA_00 9\n"
                    "FXLAYER TEXT_00 top\nFXLAYER IMAGE_01 -3\nWAIT 0"),
              0);
    // A layer other than 0 is set beforehand, so the 0 checked below must come from the command,
    // whose word "top" reads as zero.
    text.layer = 4;
    Frame(1.5f);
    EXPECT_EQ(log, (V{"TEXT_00.Shut", "IMAGE_01.Command 1.50 LAYER 7 NOW"}));
    // FXLAYER sets the layer on the effect itself, without a log entry or a trace; negative layers
    // are accepted.
    EXPECT_EQ(scene.layer, 9);
    EXPECT_EQ(text.layer, 0);
    EXPECT_EQ(image.layer, -3);
    EXPECT_EQ(RunTraces(), (V{"FXSHUT TEXT_00\n", "FXCOMMAND (1.50) IMAGE_01 LAYER 7 NOW\n",
                              "WAIT: 0.00 Start\n"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScriptRuntimeTest, FailedCommandIsReportedAndTheScriptGoesOn) {
    ASSERT_EQ(Parse("FXCOMMAND IMAGE_01 SPIN\nFXSTART IMAGE_01"), 0);
    // A result other than 0 counts as a failure. It is reported, and the script moves on to the
    // next command.
    image.commandResult = 1;
    Frame(0.0f);
    EXPECT_EQ(messages, V{"ERROR|IMAGE_01 : Error sending command to"});
    EXPECT_EQ(ActiveNames(), V{"IMAGE_01"});
}

TEST_F(ScriptRuntimeTest, LoadsRunOnlyWhenNotPreloaded) {
    // Parse treats loads as already done by default, so FXLOAD does nothing here when it is
    // reached.
    ASSERT_EQ(Parse("FXLOAD ESCENA_00 a.txt\nFXLOAD TEXT_00"), 0);
    Frame(0.0f);
    EXPECT_TRUE(LogOf("ESCENA_00.Load").empty());

    ASSERT_EQ(Parse("FXLOAD ESCENA_00 a.txt\nFXLOAD TEXT_00", false, false), 0);
    text.loadResult = -1;
    traces.clear();
    Frame(0.0f);
    EXPECT_EQ(LogOf("ESCENA_00.Load"), V{"ESCENA_00.Load A.TXT"});
    // An FXLOAD without text hands the effect an empty string, hence the entry that ends in a
    // space.
    EXPECT_EQ(LogOf("TEXT_00.Load"), V{"TEXT_00.Load "});
    EXPECT_EQ(messages, V{"ERROR|TEXT_00 : Error loading"});
    EXPECT_EQ(RunTraces(), (V{"FXLOAD ESCENA_00\n", "FXLOAD TEXT_00\n"}));
}

// Order is compared before row. Row 63 of order 1 does not pass, nor does row 15 of order 2, but
// row 16 does. SYNC -1 -1 is met by any position, so it passes in the same frame and traces only
// its end.
TEST_F(ScriptRuntimeTest, SyncHoldsUntilTheModuleReachesOrderAndRow) {
    ASSERT_EQ(Parse("SYNC 2 16\nFXSTART ESCENA_00\nSYNC -1 -1\nFXSTART TEXT_00\nWAIT 0"), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    Reached(1, 63);
    EXPECT_EQ(Frame(0.1f), 1);
    Reached(2, 15);
    EXPECT_EQ(Frame(0.2f), 1);
    EXPECT_EQ(ActiveNames(), V{});
    Reached(2, 16);
    EXPECT_EQ(Frame(0.3f), 1);
    EXPECT_EQ(ActiveNames(), (V{"ESCENA_00", "TEXT_00"}));
    EXPECT_EQ(RunTraces(), (V{"FXSYNC:002 016 Sync Start\n", "FXSYNC:002 016 Sync End\n",
                              "FXSTART ESCENA_00\n", "FXSYNC:-01 -01 Sync End\n",
                              "FXSTART TEXT_00\n", "WAIT: 0.00 Start\n"}));
}

// Row 0 is below 16, but order 3 is beyond order 2, so the row no longer matters. The position was
// reported before the first step and is still there when SYNC is reached.
TEST_F(ScriptRuntimeTest, SyncPassesOnALaterOrder) {
    ASSERT_EQ(Parse("SYNC 2 16\nFXSTART ESCENA_00"), 0);
    Reached(3, 0);
    EXPECT_EQ(Frame(0.0f), 0);
    EXPECT_EQ(ActiveNames(), V{"ESCENA_00"});
}

// The fixture sets order and row to -1, which is below 0, and nothing here reports a position, so
// time alone never releases the SYNC.
TEST_F(ScriptRuntimeTest, SyncWithoutMusicWaitsForever) {
    ASSERT_EQ(Parse("SYNC 0 0\nFXSTART ESCENA_00"), 0);
    for (float t : {0.0f, 10.0f, 1000.0f}) EXPECT_EQ(Frame(t), 1);
    EXPECT_EQ(ActiveNames(), V{});
}

// None of these commands holds, so one step runs through all of them. The two VIDEO commands leave
// no trace.
TEST_F(ScriptRuntimeTest, OutputCommandsOnlyTrace) {
    ASSERT_EQ(Parse("CLEARON\nCLEAROFF\nMEMBACKBUFFER\nVIDEOBACKBUFFER\nVIDEOSTART 1 2 3 4\nVIDEOEND"), 0);
    EXPECT_EQ(Frame(0.0f), 0);
    EXPECT_EQ(RunTraces(), (V{"CLEAR ON\n", "CLEAR OFF\n", "MEMBACKBUFFER\n", "VIDEOBACKBUFFER\n"}));
    EXPECT_TRUE(log.empty());
}

TEST_F(ScriptRuntimeTest, UnknownOpcodeIsARuntimeError) {
    ASSERT_EQ(Parse("CLEARON\nCLEAROFF"), 0);
    // The opcode is overwritten in the runtime's own list, through the const pointer that Commands
    // returns. CLEARON still runs; the step then stops at the changed command and returns -1 each
    // time, for a number past the last opcode as well as for kOpNone.
    const_cast<ScriptCommand*>(Commands()[1])->opcode = kLastOpcode + 1;
    EXPECT_EQ(Frame(0.0f), -1);
    EXPECT_EQ(Frame(0.1f), -1);  // the cursor stays on it
    const_cast<ScriptCommand*>(Commands()[1])->opcode = kOpNone;
    EXPECT_EQ(Frame(0.2f), -1);
}

// No load command names these tunes, so PLAYMUSIC and FREEMUSIC have none to work on and say so.
// STOPMUSIC and both skips pass without a message when nothing is playing, and the script still
// reaches its end.
TEST_F(ScriptRuntimeTest, TuneCommandsWithoutATuneReportIt) {
    ASSERT_EQ(Parse("PLAYMUSIC SONG LOOP\nFREEMUSIC OTHER\nSTOPMUSIC\nSKIPTO 1 2\nSKIPTOTIME 3"), 0);
    EXPECT_EQ(Frame(0.0f), 0);
    EXPECT_EQ(messages, (V{"ERROR|SONG : Tune instance not found",
                           "ERROR|OTHER : Tune instance not found"}));
    EXPECT_EQ(RunTraces(), V{"SKIPTOTIME 3.00\n"});
}

// Here LOADMP3 has created SONG during the parse, so PLAYMUSIC finds the tune but not its data and
// reports a different error from the one for an unknown name.
TEST_F(ScriptRuntimeTest, LoadingAMissingMusicFileIsReported) {
    ASSERT_EQ(Parse("LOADMP3 SONG missing.mp3\nLOADTRACK MOD missing.xm\nPLAYMUSIC SONG LOOP"), 0);
    EXPECT_EQ(Frame(0.0f), 0);
    EXPECT_EQ(messages, (V{"ERROR|Error file not found data/Music/MISSING.MP3",
                           "ERROR|data/Music/MISSING.MP3 : Error loading Music",
                           "ERROR|Error file not found data/Music/MISSING.XM",
                           "ERROR|data/Music/MISSING.XM : Error loading Music",
                           "ERROR|SONG : Failed to play tune"}));
    EXPECT_EQ(RunTraces(), (V{"LOADMP3 SONG MISSING.MP3\n", "LOADMP3 MOD MISSING.XM\n",
                              "PLAYMUSIC SONG\n"}));
}

TEST_F(ScriptRuntimeTest, ActivationListenerKeepsTheActiveFlag) {
    ASSERT_EQ(Parse("WAIT 0"), 0);
    AppStateListener* listener = GetAppStateListener();
    ASSERT_NE(listener, nullptr);
    listener->OnActivate(false);
    EXPECT_FALSE(GetRuntimeState().appActive);
    // A display change sent while inactive adds no trace; only the two activation changes do.
    listener->OnDisplayChange();
    listener->OnActivate(true);
    EXPECT_TRUE(GetRuntimeState().appActive);
    EXPECT_EQ(RunTraces(), (V{"PAUSE\n", "PLAY\n"}));
}

}  // namespace
