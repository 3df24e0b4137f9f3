// Music tracks driven by a real script: started when their FXSTART falls due, and started at
// the matching point of the file after the time line was restarted further on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "files/file_system.h"
#include "fx/effect_registry.h"
#include "fx/music_track_effect.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/bass_api.h"
#include "platform/base/demo_time.h"
#include "script/script_parser.h"
#include "script/script_runtime.h"

namespace {

constexpr uint32_t kRate = 11025;        // mono: 22050 bytes a second
constexpr uint32_t kBytesPerSecond = kRate * 2;
// 100 seconds, or 2205000 bytes once decoded; the last restart below aims beyond that.
constexpr uint32_t kFrames = kRate * 100;

// Joins the real parser and runtime to one real track. The script names MP301, which it finds in
// registry_ because track_ is registered there, and the tests move the time by hand and look at
// the stream's position.
class TrackScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = FixtureDirectory() + "/track_script";
        ASSERT_EQ(system(("mkdir -p " + directory_ + "/data/Music").c_str()), 0);
        ASSERT_TRUE(WriteBytes(directory_ + "/data/Music/long.mp3", Mp3Tone(kRate, 1, kFrames).bytes));
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(chdir(directory_.c_str()), 0);
        FileSystem::Init();
        AudioOutput::Select(AudioOutputKind::Capture, nullptr);
        ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    }
    void TearDown() override {
        // The runtime is static, so its script is unloaded while the registry and track it works
        // with still exist.
        ScriptRuntime::Unload();
        BASS_Free();
        AudioOutput::ClearSelection();
        FileSystem::Shutdown();
        ASSERT_EQ(chdir(previous_), 0);
    }

    // Parses the script and preloads the track the way the demo does before it starts.
    void Begin(const std::string& script) {
        // The parser gets a bare pointer without a length, so it is given a writable copy that
        // ends in a zero.
        std::vector<char> text(script.begin(), script.end());
        text.push_back('\0');
        ASSERT_EQ(ScriptParser::Parse(text.data(), false, true, registry_), 0);
        ASSERT_EQ(track_.Load("MP3 LONG.MP3"), 0);
        track_.Start(0.0f);
        track_.Render(0.0f);
        track_.Stop();
        // After the trial start and stop the script runs to a time before its first entry and then
        // to 0, so a test begins with the track silent and nothing yet due.
        RunToTime(-1.0f);
        RunToTime(0.0f);
    }
    static void Frame(float t) {
        // The time is set before the step, which carries out whatever has fallen due by then.
        SetTime(t);
        ScriptRuntime::Step();
    }
    // Jumps to t as a restart does: the script goes back to its beginning and a single step with
    // catch-up on runs through everything due until t. Without the reset, an FXSTART that had
    // already run would not run again. Catch-up is switched off afterwards, so later frames are
    // ordinary ones.
    static void RunToTime(float t) {
        ScriptRuntime::Reset();
        ScriptRuntime::SetCatchUp(true);
        Frame(t);
        ScriptRuntime::SetCatchUp(false);
    }
    uint32_t Position() const { return BASS_ChannelGetPosition(track_.stream); }
    static uint32_t Bytes(float seconds) {
        // Follows the effect's own arithmetic, float first and then down to a whole 2-byte frame,
        // so positions can be compared exactly: 0.3 s is 6615 bytes, rounded to 6614.
        return static_cast<uint32_t>(static_cast<float>(kBytesPerSecond) * seconds) / 2 * 2;
    }

    std::string directory_;
    char previous_[4096] = {};
    EffectRegistry registry_;
    MusicTrackEffect track_{"MP301", registry_};
};

// The entry at 200 lies beyond the latest time a test jumps to, 150.
const char kScript[] = "SYNCTIME 10\nFXSTART MP301\nSYNCTIME 200\n";

TEST_F(TrackScriptTest, StartsWhenItsTimeComes) {
    Begin(kScript);
    EXPECT_EQ(BASS_ChannelIsActive(track_.stream), BASS_ACTIVE_STOPPED);
    Frame(9.98f);
    EXPECT_FALSE(track_.playing);
    // An entry is due at exactly its own time, not a frame later; at 9.98 it was still waiting.
    Frame(10.0f);
    ASSERT_TRUE(track_.playing);
    EXPECT_EQ(Position(), Bytes(0.3f));
    EXPECT_EQ(BASS_ChannelIsActive(track_.stream), BASS_ACTIVE_PLAYING);
}

TEST_F(TrackScriptTest, RestartOfTheTimeLineStartsIntoTheFile) {
    Begin(kScript);
    Frame(10.0f);
    // A second of play moves the track away from its start, so the position after the jump must
    // come from the restart: 95 - 10 + 0.3 = 85.3 s.
    AudioOutput::CaptureFrames(44100);
    RunToTime(95.0f);
    ASSERT_TRUE(track_.playing);
    EXPECT_EQ(Position(), Bytes(85.3f));
    // Back to before its start: the reset stops it and nothing starts it again.
    RunToTime(5.0f);
    EXPECT_FALSE(track_.playing);
    EXPECT_EQ(BASS_ChannelIsActive(track_.stream), BASS_ACTIVE_STOPPED);
}

// 150 - 10 + 0.3 is 140.3 s into a file of 100. The track is started at its end, and the next
// frames taken find nothing left and stop it.
TEST_F(TrackScriptTest, RestartPastTheEndOfTheFileStartsAtItsEnd) {
    Begin(kScript);
    RunToTime(150.0f);
    EXPECT_EQ(Position(), BASS_StreamGetLength(track_.stream));
    AudioOutput::CaptureFrames(100);
    EXPECT_EQ(BASS_ChannelIsActive(track_.stream), BASS_ACTIVE_STOPPED);
}

TEST_F(TrackScriptTest, FxStopSilencesIt) {
    Begin("SYNCTIME 1\nFXSTART MP301\nSYNCTIME 2\nFXSTOP MP301\nWAIT 0\n");
    Frame(1.0f);
    EXPECT_TRUE(track_.playing);
    Frame(2.0f);
    EXPECT_FALSE(track_.playing);
    EXPECT_EQ(BASS_ChannelIsActive(track_.stream), BASS_ACTIVE_STOPPED);
}

}  // namespace
