// The script's music commands end to end: tunes read from data/Music/ through the file
// system, played by the music player on the audio stand-in's capture output, where time only
// moves when the test mixes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "fx/frame_passes.h"
#include "fx/runtime_state.h"
#include "module_writer.h"
#include "music/music_player.h"
#include "platform/audio/bass_api.h"
#include "platform/audio/audio_output.h"
#include "platform/base/app_listeners.h"
#include "script/script_runtime.h"
#include "script/tune.h"
#include "script_fixture.h"

namespace {

using V = std::vector<std::string>;

// The rate serves both for the generated MP3 and for turning time into frames when mixing, so
// mixing kRate frames moves the tunes on by one second.
constexpr uint32_t kRate = 44100;
const SongShape kSong{4, 1, 250};        // four orders of 64 rows, 0.01 s per row
// 441 frames a row. Tests add half a row (220 frames) before they look at a position, so that it
// lies inside a row and not on a boundary where rounding could decide.
constexpr uint32_t kRowFrames = kRate / 100;

// Gives a test real tune files under a directory of its own and makes that the current directory,
// because the script and Tune::Load use paths relative to it, such as data/Music/tune.xm.
class ScriptMusicTest : public ScriptFixture {
protected:
    // The order matters: the files are written through full paths before chdir, and the capture
    // output is selected before the player starts, so that the player opens on it. A failed ASSERT
    // here leaves SetUp at once.
    void SetUp() override {
        ScriptFixture::SetUp();
        directory_ = FixtureDirectory() + "/script_music";
        ASSERT_EQ(system(("mkdir -p " + directory_ + "/data/Music").c_str()), 0);
        ASSERT_TRUE(WriteBytes(directory_ + "/data/Music/tune.xm", WriteModule(ModuleFormat::Xm, kSong)));
        // Four seconds of sound, so that a jump to 3 s still lands inside the tune.
        ASSERT_TRUE(WriteBytes(directory_ + "/data/Music/song.mp3", Mp3Tone(kRate, 2, kRate * 4).bytes));
        FILE* empty = fopen((directory_ + "/data/Music/empty.mp3").c_str(), "wb");
        ASSERT_NE(empty, nullptr);
        fclose(empty);
        // Kept for TearDown, since the working directory belongs to the whole process and would
        // otherwise carry over into the next test.
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(chdir(directory_.c_str()), 0);
        AudioOutput::Select(AudioOutputKind::Capture, nullptr);
        ASSERT_EQ(MusicPlayer::Init(nullptr), 0);
    }
    // Undoes SetUp in reverse: the script lets go of its music while the player still exists, then
    // the player ends, and then the output choice is cleared.
    void TearDown() override {
        ScriptFixture::TearDown();  // unloads the script, which stops its music
        MusicPlayer::Shutdown();
        AudioOutput::ClearSelection();
        ASSERT_EQ(chdir(previous_), 0);
    }
    // Mixes exactly this many frames, which is what moves the music on. A failed ASSERT returns
    // from this helper but not from the calling test.
    static void Advance(uint32_t frames) { ASSERT_EQ(AudioOutput::CaptureFrames(frames), frames); }
    static int32_t Order() { return GetRuntimeState().musicOrder.load(); }
    static int32_t Row() { return GetRuntimeState().musicRow.load(); }

    std::string directory_;
    char previous_[4096] = {};
};

// SYNC 1 0 holds the script until order 1, row 0. After 63.5 rows the module is at order 0, row
// 63, so the effect stays off; one row more makes 64.5, which is order 1, row 0, and FXSTART runs.
// The frame times 0.64 and 0.65 do not decide this, the mixed rows do.
TEST_F(ScriptMusicTest, ModuleSyncFollowsTheRows) {
    ASSERT_EQ(Parse("LOADTRACK MOD tune.xm\nPLAYMUSIC MOD LOOP\nSYNC 1 0\nFXSTART ESCENA_00\nWAIT 0"), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(ActiveNames(), V{});
    Advance(kRowFrames * 63 + kRowFrames / 2);
    EXPECT_EQ(Order(), 0);
    EXPECT_EQ(Row(), 63);
    EXPECT_EQ(Frame(0.64f), 1);
    EXPECT_EQ(ActiveNames(), V{});
    Advance(kRowFrames);
    EXPECT_EQ(Order(), 1);
    EXPECT_EQ(Frame(0.65f), 1);
    EXPECT_EQ(ActiveNames(), V{"ESCENA_00"});
    // A module does not count as a stream, so this flag stays false although music plays.
    EXPECT_FALSE(GetRuntimeState().streamPlaying);
}

// PLAYMUSIC and SKIPTO run in the same frame. Half a row of mixing then shows order 3, row 16 and
// not the start of the tune, and one row more reaches row 17, which releases SYNC 3 17.
TEST_F(ScriptMusicTest, SkipToRestartsTheModuleAtOrderAndRow) {
    ASSERT_EQ(Parse("LOADTRACK MOD tune.xm\nPLAYMUSIC MOD NO\nSKIPTO 3 16\nSYNC 3 17\nFXSTART TEXT_00\nWAIT 0"), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    Advance(kRowFrames / 2);
    EXPECT_EQ(Order(), 3);
    EXPECT_EQ(Row(), 16);
    Advance(kRowFrames);
    EXPECT_EQ(Frame(0.1f), 1);
    EXPECT_EQ(ActiveNames(), V{"TEXT_00"});
}

TEST_F(ScriptMusicTest, StreamTimeFeedsTheDebugMusicTimeAndSkipToTimeSeeks) {
    ASSERT_EQ(Parse("LOADMP3 SONG song.mp3\nPLAYMUSIC SONG NO\nWAIT 1\nSKIPTOTIME 3\nWAIT 0"), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    // Starting the stream does not touch the debug time; it changes when a layer pass runs, so the
    // test calls LayerPass before each later look.
    EXPECT_EQ(GetRuntimeState().debugMusicTime, -1.0f);
    Advance(kRate);
    LayerPass(0, 16);
    EXPECT_NEAR(GetRuntimeState().debugMusicTime, 1.0f, 0.05f);
    EXPECT_EQ(Frame(1.0f), 1);  // the wait ends and the stream jumps to 3 s
    // Nothing is mixed between the jump and this pass, so the 3 s come from the seek itself.
    LayerPass(0, 16);
    EXPECT_NEAR(GetRuntimeState().debugMusicTime, 3.0f, 0.05f);
    EXPECT_EQ(RunTraces(), (V{"LOADMP3 SONG SONG.MP3\n", "PLAYMUSIC SONG\n", "WAIT: 1.00 Start\n",
                              "WAIT 1.000000 End\n", "SKIPTOTIME 3.00\n", "WAIT: 0.00 Start\n"}));
}

// Plays half a second, then mixes a whole second while inactive, which must not move the stream.
// After reactivation another half second counts on from the paused time, and the traces show one
// PAUSE and one PLAY.
TEST_F(ScriptMusicTest, DeactivationPausesAndReactivationResumesTheStream) {
    ASSERT_EQ(Parse("LOADMP3 SONG song.mp3\nPLAYMUSIC SONG NO\nWAIT 0"), 0);
    Frame(0.0f);
    Advance(kRate / 2);
    AppStateListener* listener = GetAppStateListener();
    ASSERT_NE(listener, nullptr);
    listener->OnActivate(false);
    EXPECT_FALSE(GetRuntimeState().appActive);
    const float paused = MusicPlayer::GetStreamTime();
    Advance(kRate);
    EXPECT_NEAR(MusicPlayer::GetStreamTime(), paused, 0.001f);
    listener->OnActivate(true);
    Advance(kRate / 2);
    EXPECT_NEAR(MusicPlayer::GetStreamTime(), paused + 0.5f, 0.05f);
    EXPECT_EQ(RunTraces(), (V{"LOADMP3 SONG SONG.MP3\n", "PLAYMUSIC SONG\n", "WAIT: 0.00 Start\n",
                              "PAUSE\n", "PLAY\n"}));
}

TEST_F(ScriptMusicTest, DeactivationPausesAndReactivationResumesTheModule) {
    ASSERT_EQ(Parse("LOADTRACK MOD tune.xm\nPLAYMUSIC MOD NO\nWAIT 0"), 0);
    Frame(0.0f);
    // 10.5 rows in, so row 10 is reported. The ten rows mixed while inactive do not count, and one
    // row after reactivation gives 11.5, hence row 11.
    Advance(kRowFrames * 10 + kRowFrames / 2);
    EXPECT_EQ(Row(), 10);
    GetAppStateListener()->OnActivate(false);
    Advance(kRowFrames * 10);
    EXPECT_EQ(Row(), 10);
    GetAppStateListener()->OnActivate(true);
    Advance(kRowFrames);
    EXPECT_EQ(Row(), 11);  // carried on, not restarted
}

// Another channel of the output stands for a music-track effect, which the clock drives on.
struct InactiveCase {
    const char* name;
    const char* script;
};

class InactiveOutputTest : public ScriptMusicTest, public testing::WithParamInterface<InactiveCase> {};

TEST_P(InactiveOutputTest, DeactivationHoldsOnlyTheScriptsTune) {
    // The channel plays from memory (BASS_TRUE), so these bytes have to stay alive while the test
    // mixes.
    const Mp3Fixture& track = Mp3Tone(kRate, 2, kRate * 4);
    const HSTREAM other = BASS_StreamCreateFile(BASS_TRUE, track.bytes.data(), 0,
                                                static_cast<uint32_t>(track.bytes.size()), BASS_MP3_SETPOS);
    ASSERT_NE(other, 0u);
    ASSERT_EQ(Parse(GetParam().script), 0);
    Frame(0.0f);
    // Started after the script's tune but before any mixing, so both have played the same number
    // of frames when the app goes inactive.
    BASS_StreamPlay(other, BASS_FALSE, 0);
    Advance(kRowFrames * 10 + kRowFrames / 2);
    const float streamTime = MusicPlayer::GetStreamTime();
    const int32_t row = Row();
    GetAppStateListener()->OnActivate(false);
    Advance(kRate / 2);
    EXPECT_EQ(BASS_ChannelIsActive(other), BASS_ACTIVE_PLAYING);
    // Positions are in bytes, 4 to a frame (two 16-bit channels). 10.5 rows are 4630 frames, the
    // inactive half second adds 22050, and 26680 * 4 gives 106720: the other channel never
    // stopped.
    EXPECT_EQ(BASS_ChannelGetPosition(other), (kRowFrames * 10 + kRowFrames / 2 + kRate / 2) * 4);
    EXPECT_EQ(MusicPlayer::GetStreamTime(), streamTime);
    EXPECT_EQ(Row(), row);
    GetAppStateListener()->OnActivate(true);
    Advance(kRowFrames);
    EXPECT_EQ(BASS_ChannelGetPosition(other), (kRowFrames * 11 + kRowFrames / 2 + kRate / 2) * 4);
    // The same body serves both tune kinds. A stream shows its progress in seconds, where one
    // row's 441 frames are 0.01 s, and a module shows it in rows.
    if (GetRuntimeState().streamPlaying) {
        EXPECT_NEAR(MusicPlayer::GetStreamTime(), streamTime + 0.01f, 0.002f);
    } else {
        EXPECT_EQ(Row(), row + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Tunes, InactiveOutputTest,
                         testing::Values(InactiveCase{"Stream", "LOADMP3 SONG song.mp3\nPLAYMUSIC SONG NO\nWAIT 0"},
                                         InactiveCase{"Module", "LOADTRACK MOD tune.xm\nPLAYMUSIC MOD NO\nWAIT 0"}),
                         [](const testing::TestParamInfo<InactiveCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptMusicTest, StopMusicStopsTheStream) {
    // DUMP ends the frame's step, so the first Frame leaves the stream playing and STOPMUSIC waits
    // for the second.
    ASSERT_EQ(Parse("LOADMP3 SONG song.mp3\nPLAYMUSIC SONG NO\nDUMP\nSTOPMUSIC\nWAIT 0"), 0);
    Frame(0.0f);
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    Frame(0.1f);
    EXPECT_FALSE(GetRuntimeState().streamPlaying);
    // Nothing plays any more: the layer pass leaves the debug time alone.
    GetRuntimeState().debugMusicTime = -1.0f;
    Advance(kRate / 10);
    LayerPass(0, 16);
    EXPECT_EQ(GetRuntimeState().debugMusicTime, -1.0f);
}

// The whole script runs in one frame. FREEMUSIC drops the data but keeps the list entry, which
// later commands still point to, so the second PLAYMUSIC finds a tune without data and reports an
// error.
TEST_F(ScriptMusicTest, FreeingThePlayingTuneStopsItAndItCannotPlayAgain) {
    ASSERT_EQ(Parse("LOADMP3 SONG song.mp3\nPLAYMUSIC SONG NO\nFREEMUSIC SONG\nPLAYMUSIC SONG LOOP\nWAIT 0"), 0);
    Frame(0.0f);
    EXPECT_FALSE(GetRuntimeState().streamPlaying);
    EXPECT_EQ(messages, V{"ERROR|SONG : Failed to play tune"});
    ASSERT_NE(TuneList::Find("SONG"), nullptr);
    EXPECT_EQ(TuneList::Find("SONG")->data, nullptr);
}

TEST_F(ScriptMusicTest, ReloadingThePlayingTuneStopsItFirst) {
    // DUMP again splits the script over two frames, so the stream is seen playing before the
    // reload. The reload does not start the tune again.
    ASSERT_EQ(Parse("LOADMP3 SONG song.mp3\nPLAYMUSIC SONG NO\nDUMP\nLOADMP3 SONG song.mp3\nWAIT 0"), 0);
    Frame(0.0f);
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    Frame(0.1f);
    EXPECT_FALSE(GetRuntimeState().streamPlaying);
    EXPECT_TRUE(messages.empty());
    Advance(kRate / 10);  // the player no longer reads the replaced data
}

TEST_F(ScriptMusicTest, EmptyFileCannotBeRead) {
    // Parsing succeeds because it does not open the file; the failure appears when the command
    // runs. The file is found but yields no bytes, so both the read and the load report it.
    ASSERT_EQ(Parse("LOADMP3 SONG empty.mp3"), 0);
    Frame(0.0f);
    EXPECT_EQ(messages, (V{"ERROR|Error reading data/Music/EMPTY.MP3",
                           "ERROR|data/Music/EMPTY.MP3 : Error loading Music"}));
}

TEST_F(ScriptMusicTest, TuneLoadReadsTheWholeFileAndReplacesOldData) {
    Tune tune;
    ASSERT_EQ(tune.Load("data/Music/tune.xm"), 0);
    EXPECT_EQ(std::vector<uint8_t>(tune.data.get(), tune.data.get() + tune.size), WriteModule(ModuleFormat::Xm, kSong));
    // Loads into the same Tune, so the old data must give way to the new. The name on disk is in
    // lower case: lookup ignores case, which scripts need because their words are upper-cased.
    ASSERT_EQ(tune.Load("DATA/MUSIC/SONG.MP3"), 0);
    EXPECT_EQ(std::vector<uint8_t>(tune.data.get(), tune.data.get() + tune.size), Mp3Tone(kRate, 2, kRate * 4).bytes);
    // A failed load does not keep the earlier data: the song is gone and the pointer is null. Free
    // on such an empty tune is allowed.
    EXPECT_EQ(tune.Load("data/Music/none.mp3"), -1);
    EXPECT_EQ(tune.data.get(), nullptr);
    EXPECT_EQ(messages, V{"ERROR|Error file not found data/Music/none.mp3"});
    tune.Free();
    EXPECT_EQ(tune.data.get(), nullptr);
}

TEST_F(ScriptMusicTest, UnloadStopsTheMusic) {
    ASSERT_EQ(Parse("LOADMP3 SONG song.mp3\nPLAYMUSIC SONG NO\nWAIT 0"), 0);
    Frame(0.0f);
    // TearDown unloads once more, so Unload must also cope with a script that is already gone.
    ScriptRuntime::Unload();
    EXPECT_FALSE(GetRuntimeState().streamPlaying);
    EXPECT_EQ(TuneList::First(), nullptr);
    Advance(kRate / 10);  // nothing left that reads the freed data
}

}  // namespace
