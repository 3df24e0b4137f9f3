// DemoControl in this process on small demos: start-up, the FILTER's hooks around the low
// layers, the time line with its first-WAIT quirk, catch-up, Escape, the status line and the
// inactive main loop. Frames go to the headless presenter, sound nowhere.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/shell/app_shell.h"
#include "app/control/demo_control.h"
#include "app/demo_fixture.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "fx/active_list.h"
#include "fx/recording_effect.h"
#include "platform/base/app_listeners.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "script/script_runtime.h"

namespace {

// All three recorders write into this one log, so the order of calls between different effects can
// be checked. It outlives the single test and is therefore cleared in SetUp.
std::vector<std::string> g_log;
// The recorders are given the program's own registry, which lets the test scripts name them like
// the real effects.
RecordingEffect g_filter("FILTER", EffectRegistry::Program(), &g_log);
RecordingEffect g_low("LOWFX", EffectRegistry::Program(), &g_log);
RecordingEffect g_high("HIGHFX", EffectRegistry::Program(), &g_log);

class DemoControlTest : public testing::Test {
protected:
    // Saves the working directory so that TearDown can return to it. That happens before demo_ is
    // destroyed, so the process is not left standing in a directory that has been removed.
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedDirectory_ = cwd;
        // Set on the low and high recorders only. The flag stays as it is on g_filter, whose
        // BeginPass and BeginLayer entries the hook test expects.
        g_low.recordPasses = false;
        g_high.recordPasses = false;
        g_log.clear();
    }
    void TearDown() override {
        if (started_) OfflineShutDown();
        ASSERT_EQ(chdir(savedDirectory_.c_str()), 0);
    }
    // Starts a demo with the script; fontColour paints the debug font texture.
    void Start(const std::string& script, unsigned fontColour = 0xFFFFFFFF) {
        // The fixture's own white font is turned off because the next line writes the same file in
        // the colour asked for.
        demo_ = std::make_unique<TestDemo>(script, false);
        demo_->WriteTga("data/textures/debug_00.tga", 256, 256, fontColour);
        PlayOptions options;
        options.demoDirectory = demo_->Path();
        // Set before the start-up is tried, so that TearDown also shuts down after a start-up that
        // failed half way.
        started_ = true;
        // A failed ASSERT leaves only this helper; the test body that called Start goes on and is
        // still marked as failed.
        ASSERT_EQ(OfflineStartUp(options, "test", AudioOutputKind::Null, nullptr), 0);
    }
    static bool Active(const Effect& effect) { return ActiveList::Program().Contains(&effect); }
    // Gives the index of the first equal entry at or after from, or npos. from may equal the log's
    // size, as it does when the last hit was the final entry, but must not pass it.
    static size_t Find(const std::string& entry, size_t from = 0) {
        const auto it = std::find(g_log.begin() + static_cast<long>(from), g_log.end(), entry);
        return it == g_log.end() ? std::string::npos : static_cast<size_t>(it - g_log.begin());
    }
    // Sends both halves of a key press, since a key takes effect only once it is released.
    static void Press(uint32_t key) {
        GetKeyListener()->OnKeyDown(key, 0);
        GetKeyListener()->OnKeyUp(key, 0);
    }

    std::unique_ptr<TestDemo> demo_;
    std::string savedDirectory_;
    bool started_ = false;
};

TEST_F(DemoControlTest, PreloadLoadsStartsDrawsAndStopsEveryLoadedEffect) {
    // The script loads LOWFX but never starts it, so the Start, Render and Stop entries after the
    // Load can come only from the preload.
    Start("FXLOAD LOWFX SOME TEXT\r\nSYNCTIME 100\r\n");
    const size_t load = Find("LOWFX.Load SOME TEXT");
    ASSERT_NE(load, std::string::npos);
    EXPECT_EQ(g_log[load + 1], "LOWFX.Start 0.00");
    EXPECT_EQ(g_log[load + 2], "LOWFX.Render 0.00");
    EXPECT_EQ(g_log[load + 3], "LOWFX.Stop");
}

TEST_F(DemoControlTest, FilterHooksWrapEachLowLayerAndHighLayersComeAfterIt) {
    // HIGHFX is started first and FILTER last, so the order checked below must come from the
    // layers and not from the order of the FXSTART lines.
    Start("FXCOMMAND LOWFX LAYER 3\r\nFXCOMMAND HIGHFX LAYER 12\r\nFXSTART HIGHFX\r\nFXSTART LOWFX\r\n"
          "FXSTART FILTER\r\nSYNCTIME 100\r\n");
    g_log.clear();
    ASSERT_EQ(DemoControl::Frame(1.0f), 1);
    // FILTER was started too, yet it is not on the active list; its entries in the log below must
    // appear all the same.
    EXPECT_FALSE(Active(g_filter));
    std::vector<std::string> expected = {"FILTER.BeginPass 1.00"};
    // Layers 0 to 7 are each wrapped by the hooks even when nothing is on them. LAYER 3 falls
    // inside this range and LAYER 12 beyond it, which is why HIGHFX comes after FILTER's EndPass.
    for (int layer = 0; layer < 8; ++layer) {
        expected.push_back("FILTER.BeginLayer " + std::to_string(layer));
        if (layer == 3) expected.push_back("LOWFX.Render 1.00");
        expected.push_back("FILTER.EndLayer " + std::to_string(layer));
    }
    expected.insert(expected.end(), {"FILTER.Render 1.00", "FILTER.EndPass 1.00", "HIGHFX.Render 1.00"});
    // Checks the 21 expected entries as an ordered subsequence: each search begins just after the
    // previous hit, so other entries may stand between them, but a swapped pair is reported as
    // missing.
    size_t at = 0;
    for (const std::string& entry : expected) {
        const size_t found = Find(entry, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << entry;
        at = found + 1;
    }
    // The FILTER's frame passes run once per frame, at the ends of the frame.
    EXPECT_NE(Find("LOWFX.BeginFrame 1.00"), std::string::npos);
    EXPECT_GT(Find("HIGHFX.EndFrame 1.00"), Find("HIGHFX.Render 1.00"));
}

TEST_F(DemoControlTest, FirstWaitEndsOneSecondEarlyLaterWaitsDoNot) {
    Start("WAIT 2\r\nFXSTART LOWFX\r\nWAIT 2\r\nFXSTART HIGHFX\r\nSYNCTIME 100\r\n");
    // The first WAIT was reached at -1 by the start-up's RunToTime(-1).
    ASSERT_EQ(DemoControl::Frame(0.9f), 1);
    EXPECT_FALSE(Active(g_low));
    ASSERT_EQ(DemoControl::Frame(1.0f), 1);
    EXPECT_TRUE(Active(g_low));
    // The second WAIT is reached in the frame at 1.0 and so runs its full 2 seconds to 3.0, where
    // the first one ended at -1 + 2 = 1. The times 2.9 and 3.0 stand on either side of that end.
    ASSERT_EQ(DemoControl::Frame(2.9f), 1);
    EXPECT_FALSE(Active(g_high));
    ASSERT_EQ(DemoControl::Frame(3.0f), 1);
    EXPECT_TRUE(Active(g_high));
}

TEST_F(DemoControlTest, RunToTimeRestartsAndCatchesUp) {
    Start("FXSTART LOWFX\r\nSYNCTIME 2\r\nFXSTOP LOWFX\r\nFXSTART HIGHFX\r\nSYNCTIME 100\r\n");
    EXPECT_EQ(DemoControl::RunToTime(5.0f), 1);
    EXPECT_FALSE(Active(g_low));
    EXPECT_TRUE(Active(g_high));
    EXPECT_FLOAT_EQ(GetTime(), 5.0f);
    // Going back from 5 to 1 must run the script again from its start: only the first FXSTART lies
    // before SYNCTIME 2, so LOWFX is active again and HIGHFX, started at 2, no longer is.
    EXPECT_EQ(DemoControl::RunToTime(1.0f), 1);
    EXPECT_TRUE(Active(g_low));
    EXPECT_FALSE(Active(g_high));
}

TEST_F(DemoControlTest, EndOfScriptEndsTheDemoWithoutDrawing) {
    Start("FXSTART LOWFX\r\nSYNCTIME 2\r\n");
    // Taken after the start-up, so that frames it may have presented do not enter the comparison.
    const int frames = OfflineFrames().FrameCount();
    // 2.5 is past the last SYNCTIME and nothing follows it, so Frame returns 0, which ends the
    // demo.
    EXPECT_EQ(DemoControl::Frame(2.5f), 0);
    EXPECT_EQ(OfflineFrames().FrameCount(), frames);
}

TEST_F(DemoControlTest, EscapeShutsEveryEffectAndEndsWithoutDrawing) {
    Start("FXSTART LOWFX\r\nSYNCTIME 100\r\n");
    ASSERT_EQ(DemoControl::Frame(0.5f), 1);
    const int frames = OfflineFrames().FrameCount();
    g_log.clear();
    GetKeyListener()->OnKeyDown(27, 0);
    EXPECT_EQ(DemoControl::Frame(0.6f), 1) << "a held key does nothing until it is released";
    GetKeyListener()->OnKeyUp(27, 0);
    EXPECT_EQ(DemoControl::Frame(0.7f), 0);
    // The one extra frame is the one at 0.6, drawn while the key was still held; the frame at 0.7,
    // which saw the release, presented nothing.
    EXPECT_EQ(OfflineFrames().FrameCount(), frames + 1);
    EXPECT_NE(Find("LOWFX.Shut"), std::string::npos);
}

// Rows of the frame holding a pixel of the given colour.
std::vector<int> RowsWith(const D3DOutput::HeadlessPresenter& frames, uint32_t colour) {
    std::vector<int> rows;
    for (int y = 0; y < frames.Height(); ++y) {
        for (int x = 0; x < frames.Width(); ++x) {
            if ((frames.Pixels()[static_cast<size_t>(y) * frames.Width() + x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

TEST_F(DemoControlTest, F1ShowsTheStatusLineWithOneLinePerActiveEffect) {
    constexpr uint32_t kRed = 0xFFFF0000;
    // The debug font is painted red so that red rows of the frame show where text was drawn.
    Start("FXCOMMAND LOWFX LAYER 3\r\nFXCOMMAND HIGHFX LAYER 12\r\nFXSTART LOWFX\r\nFXSTART HIGHFX\r\n"
          "SYNCTIME 100\r\n",
          kRed);
    ASSERT_EQ(DemoControl::Frame(0.5f), 1);
    EXPECT_TRUE(RowsWith(OfflineFrames(), kRed).empty()) << "no status line before F1";
    Press(112);
    // If both presses counted, the display would be switched on and off again, and the frame below
    // would hold no red.
    Press(112);  // a second press between two frames is latched only once
    ASSERT_EQ(DemoControl::Frame(0.6f), 1);
    EXPECT_TRUE(ScriptRuntime::StatusDisplay());
    const std::vector<int> rows = RowsWith(OfflineFrames(), kRed);
    ASSERT_FALSE(rows.empty());
    // Three lines: the time line at baseline 16 and one per active effect at 32 and 48.
    EXPECT_LT(rows.front(), 16);
    // Row 36 is already under the second baseline at 32, so red further down shows that the line
    // of the second active effect was drawn.
    EXPECT_GT(rows.back(), 36);
    EXPECT_LT(rows.back(), 64);
    Press(112);
    ASSERT_EQ(DemoControl::Frame(0.7f), 1);
    EXPECT_TRUE(RowsWith(OfflineFrames(), kRed).empty());
}

TEST_F(DemoControlTest, ThePlayersNoteStandsOnTheLineAboveTheReloadNote) {
    constexpr uint32_t kRed = 0xFFFF0000;
    Start("SYNCTIME 100\r\n", kRed);
    DemoControl::SetPlayerNote("Paused: P plays");
    ASSERT_EQ(DemoControl::Frame(0.5f), 1);
    const std::vector<int> rows = RowsWith(OfflineFrames(), kRed);
    ASSERT_FALSE(rows.empty()) << "no note drawn";
    // The two bounds hold the note to rows 440 to 457.
    EXPECT_GE(rows.front(), 440);
    EXPECT_LT(rows.back(), 458);
    // A null note takes the text away again, as the next frame shows.
    DemoControl::SetPlayerNote(nullptr);
    ASSERT_EQ(DemoControl::Frame(0.6f), 1);
    EXPECT_TRUE(RowsWith(OfflineFrames(), kRed).empty());
}

TEST_F(DemoControlTest, InactiveLoopSleepsWithoutAFrameAndTheClockRunsOn) {
    Start("SYNCTIME 100\r\n");
    // Moves the clock's zero to now, so that the time read at the end measures only what passed
    // inside this test.
    SetStartTime(CounterSeconds());
    SetAppActive(false);
    // The running clock cannot give a negative time here, so finding -7 unchanged after the step
    // shows that the inactive loop did not set the time.
    SetTime(-7.0f);
    const int frames = OfflineFrames().FrameCount();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(MainLoopStep(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
    EXPECT_EQ(GetTime(), -7.0f);
    EXPECT_EQ(OfflineFrames().FrameCount(), frames);
    SetAppActive(true);
    EXPECT_EQ(MainLoopStep(), 1);
    // The inactive step slept for at least 20 ms, and that time counts from the start time set
    // above, so the first active frame is already at 0.02 or later.
    EXPECT_GE(GetTime(), 0.02f) << "the clock kept running while inactive";
    EXPECT_EQ(OfflineFrames().FrameCount(), frames + 1);
    // Leaves the loop inactive again. The other tests here are not touched by this, as they call
    // Frame and RunToTime directly instead of MainLoopStep.
    SetAppActive(false);
}

TEST_F(DemoControlTest, LostDeviceSkipsDrawingAndTheEndFramePass) {
    Start("FXSTART LOWFX\r\nSYNCTIME 100\r\n");
    ASSERT_EQ(DemoControl::Frame(0.5f), 1);
    const int frames = OfflineFrames().FrameCount();
    D3DReference::LoseDevice(DisplayDevice::GetDevice(), 1);
    g_log.clear();
    // A lost device does not end the demo: Frame still returns 1 and BeginFrame still runs, while
    // Render, EndFrame and the presenting are left out.
    EXPECT_EQ(DemoControl::Frame(0.6f), 1);
    EXPECT_EQ(OfflineFrames().FrameCount(), frames);
    EXPECT_NE(Find("LOWFX.BeginFrame 0.60"), std::string::npos);
    EXPECT_EQ(Find("LOWFX.Render 0.60"), std::string::npos);
    EXPECT_EQ(Find("LOWFX.EndFrame 0.60"), std::string::npos);
    // Once the device is back, frames are drawn again.
    for (int i = 0; i < 3 && OfflineFrames().FrameCount() == frames; ++i) DemoControl::Frame(0.7f + 0.1f * i);
    EXPECT_GT(OfflineFrames().FrameCount(), frames);
}

TEST_F(DemoControlTest, DeviceLostAtPreloadLoadsNothingAndTheDemoStillStarts) {
    Start("FXLOAD LOWFX SOME TEXT\r\nFXSTART LOWFX\r\nSYNCTIME 100\r\n");
    D3DReference::LoseDevice(DisplayDevice::GetDevice(), 1);
    // Start has already preloaded once with a working device; clearing the log drops those
    // entries, so what is checked belongs to the second Preload.
    g_log.clear();
    EXPECT_EQ(DemoControl::Preload(), 0);
    // The streamed g_log[0] is evaluated only when the check fails, which means only when the log
    // has an entry.
    EXPECT_TRUE(g_log.empty()) << g_log[0];
    // The script is run to -1 and then to 0. FXLOAD leaves no Load entry on the way, yet FXSTART
    // still makes the effect active.
    EXPECT_EQ(DemoControl::RunToTime(-1.0f), 1);
    EXPECT_EQ(DemoControl::RunToTime(0.0f), 1);
    EXPECT_EQ(Find("LOWFX.Load SOME TEXT"), std::string::npos);
    EXPECT_TRUE(Active(g_low));
}

TEST_F(DemoControlTest, ShutdownUnloadsTheScriptAndShutsEveryEffect) {
    Start("FXSTART LOWFX\r\nSYNCTIME 100\r\n");
    g_log.clear();
    OfflineShutDown();
    // The test has shut down itself, so TearDown must not do it a second time.
    started_ = false;
    EXPECT_NE(Find("LOWFX.Shut"), std::string::npos);
    EXPECT_EQ(ScriptRuntime::FirstCommand(), nullptr);
}

std::vector<std::string> g_messages;
// The sink is a plain function, so the messages go into a global vector. Caption and text are
// joined as "caption: text", the form in which the cases list them.
int RecordMessage(const char* caption, const char* text) {
    g_messages.push_back(std::string(caption) + ": " + text);
    return 1;
}

// One stage at which the reference device is told to fail, with the complete list of messages
// expected from it, in order.
struct DeviceFailure {
    const char* name;
    bool failCreate;
    bool failCreateDevice;
    std::vector<std::string> messages;
};

// Takes over the directory handling and shut-down of DemoControlTest but not its Start helper,
// which insists on a start-up that succeeds.
class DeviceFailureTest : public DemoControlTest, public testing::WithParamInterface<DeviceFailure> {};

TEST_P(DeviceFailureTest, StopsStartUpWithItsMessages) {
    D3DReference::AdapterDescription adapter = D3DReference::DefaultAdapter();
    adapter.failCreate = GetParam().failCreate;
    adapter.failCreateDevice = GetParam().failCreateDevice;
    // The adapter setting and the message sink both outlast the test, so they are put back before
    // the messages are compared. The start-up result is checked with EXPECT because an ASSERT
    // would return before that.
    D3DReference::SetAdapter(adapter);
    g_messages.clear();
    SetMessageSink(RecordMessage);
    demo_ = std::make_unique<TestDemo>("SYNCTIME 100\r\n");
    PlayOptions options;
    options.demoDirectory = demo_->Path();
    started_ = true;
    EXPECT_EQ(OfflineStartUp(options, "test", AudioOutputKind::Null, nullptr), -1);
    SetMessageSink(nullptr);
    D3DReference::SetAdapter(D3DReference::DefaultAdapter());
    EXPECT_EQ(g_messages, GetParam().messages);
}

// The messages run from the place of the failure outwards, and the last one is the same in both
// cases. They are compared whole, so the blank after "d3d" matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFailureTest,
    testing::Values(DeviceFailure{"NoGraphicsObject", true, false,
                                  {"ERROR: Error initializing d3d ", "Error: SmAppInit() Failed"}},
                    DeviceFailure{"NoDevice", false, true,
                                  {"ERROR: Error initializing display", "ERROR: Failed to initialize demo control",
                                   "Error: SmAppInit() Failed"}}),
    [](const testing::TestParamInfo<DeviceFailure>& info) { return std::string(info.param.name); });

}  // namespace
