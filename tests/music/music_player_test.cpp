// The music player over the audio stand-in's capture output: streams in seconds, modules with
// their per-row sync listener, and the whole-output stop and pause they share.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

#include "audio_fixtures.h"
#include "module_writer.h"
#include "music/music_player.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/bass_api.h"

namespace {

// Keeps the reports in the order they arrive, so a test can check both how many rows were played
// and which ones. Nothing here locks the vector, so it must not be read while frames are being
// mixed.
class RowListener final : public MusicSyncListener {
public:
    void OnMusicPosition(int order, int row) override { rows.emplace_back(order, row); }
    std::vector<std::pair<int, int>> rows;
};

const SongShape kSong{4, 1, 125};  // 64 rows of 882 frames (20 ms) per order
// 44100 captured frames are one second of output, so 882 of them are 20 ms.
constexpr uint32_t kRowFrames = 882;
// A row is reported from the mixing slice that starts in it, a few milliseconds in: the tests
// look half a row later.
constexpr uint32_t kHalfRow = kRowFrames / 2;

// Runs the static player against an output that moves on when a test asks for frames, which makes
// times and row counts exact. The player's state outlives a single test, so TearDown has to undo
// all that SetUp and the test did.
class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kind of output is chosen before Init, since Init brings the output up.
        AudioOutput::Select(AudioOutputKind::Capture, nullptr);
        ASSERT_EQ(MusicPlayer::Init(nullptr), 0);
        MusicPlayer::SetSyncListener(&listener_);
    }
    void TearDown() override {
        // Sounds are stopped before the listener is withdrawn, and the output's selection is
        // cleared last, after the player has shut down.
        MusicPlayer::StopModule();
        MusicPlayer::StopStream();
        // The listener is a member of the fixture and dies with it, so the static player must not
        // keep its address.
        MusicPlayer::SetSyncListener(nullptr);
        EXPECT_EQ(MusicPlayer::Shutdown(), 0);
        AudioOutput::ClearSelection();
    }
    // Checks that the full number of frames was delivered. A failing ASSERT leaves just this
    // helper, not the test that called it; the same holds for the two helpers below.
    static void Advance(uint32_t frames) { ASSERT_EQ(AudioOutput::CaptureFrames(frames), frames); }
    void PlaySong(ModuleFormat format = ModuleFormat::Xm) {
        // The bytes stay in a member, so they outlive this call and remain valid while the module
        // plays.
        song_ = WriteModule(format, kSong);
        ASSERT_EQ(MusicPlayer::LoadModule(song_.data(), static_cast<uint32_t>(song_.size())), 0);
        ASSERT_EQ(MusicPlayer::PlayModule(false), 0);
    }
    void LoadSong(uint32_t rate, uint32_t channels, uint32_t frames) {
        const Mp3Fixture& f = Mp3Tone(rate, channels, frames);
        ASSERT_EQ(MusicPlayer::LoadStream(f.bytes.data(), static_cast<uint32_t>(f.bytes.size())), 0);
    }

    RowListener listener_;
    std::vector<uint8_t> song_;
};

// SetUp has already made the first call. The refused second one must leave the player as it was,
// as TearDown still expects Shutdown to give 0.
TEST_F(MusicPlayerTest, InitTwiceFails) { EXPECT_EQ(MusicPlayer::Init(nullptr), -1); }

// With 16-bit samples, 2.5 s at 44100 Hz stereo is 441000 bytes, but 1.5 s at 22050 Hz mono is
// 66150. One fixed number of bytes a second would therefore fail for some of these formats.
TEST_F(MusicPlayerTest, SeekSetsTheByteOfTheSecondsInTheStreamsOwnFormat) {
    struct Case {
        uint32_t rate, channels;
        float seconds;
    };
    for (const Case c : {Case{44100, 2, 2.5f}, Case{22050, 1, 1.5f}, Case{48000, 2, 0.75f},
                         Case{11025, 1, 3.0f}}) {
        // Four seconds of sound, so that the furthest seek, 3 s, still lies inside the stream.
        LoadSong(c.rate, c.channels, c.rate * 4);
        ASSERT_EQ(MusicPlayer::SeekStream(c.seconds), 0);
        EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), c.seconds) << c.rate;
        MusicPlayer::StopStream();
        // Each round gives its stream back before the next one is loaded in another format.
        MusicPlayer::FreeStream();
    }
}

TEST_F(MusicPlayerTest, SeekOutsideTheStreamLandsAtItsStartOrEnd) {
    LoadSong(22050, 1, 22050 * 2);
    MusicPlayer::SeekStream(-3.0f);
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), 0.0f);
    // At 44100 bytes a second this would be about 4.4e16 bytes, far more than 32 bits hold, so the
    // time has to be limited before it becomes a byte position. The stream ends at 2 s.
    MusicPlayer::SeekStream(1.0e12f);
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), 2.0f);
}

TEST_F(MusicPlayerTest, StreamTimeFollowsThePlayedFrames) {
    LoadSong(22050, 1, 22050 * 3);
    ASSERT_EQ(MusicPlayer::PlayStream(), 0);
    // Output frames are counted, not the stream's own: 44100 of them are one second, in which the
    // 22050 Hz stream moves on by 22050 frames.
    Advance(44100);
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), 1.0f);
    // A seek while playing plays on from the new point.
    MusicPlayer::SeekStream(0.5f);
    // Half a second of output, from the new point at 0.5 s to 1.0 s.
    Advance(22050);
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), 1.0f);
}

// The second of output taken during the pause does not move the stream: it stays at 0.5 s, and
// PlayStream carries on from there instead of starting over.
TEST_F(MusicPlayerTest, PausedStreamResumesWhereItStopped) {
    LoadSong(44100, 2, 44100 * 3);
    MusicPlayer::PlayStream();
    Advance(22050);
    EXPECT_EQ(MusicPlayer::Pause(), 0);
    Advance(44100);
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), 0.5f);
    EXPECT_EQ(MusicPlayer::PlayStream(), 0);
    Advance(22050);
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), 1.0f);
}

TEST_F(MusicPlayerTest, BadDataLoadsNothing) {
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'};
    EXPECT_EQ(MusicPlayer::LoadStream(text.data(), static_cast<uint32_t>(text.size())), -1);
    EXPECT_EQ(MusicPlayer::LoadModule(text.data(), static_cast<uint32_t>(text.size())), -1);
    // Valid music, but an MP3 is not a module, so the module loader has to refuse it.
    const Mp3Fixture& f = Mp3Tone(44100, 2, 4410);
    EXPECT_EQ(MusicPlayer::LoadModule(f.bytes.data(), static_cast<uint32_t>(f.bytes.size())), -1);
    // Playing what failed to load fails too.
    EXPECT_EQ(MusicPlayer::PlayStream(), -1);
    EXPECT_EQ(MusicPlayer::PlayModule(false), -1);
}

// After 70 and a half rows, rows 0 to 70 have begun, which makes 71 reports. An order holds 64
// rows, so report 64 is order 1 row 0 and report 70 is order 1 row 6.
TEST_F(MusicPlayerTest, ModuleReportsEveryRowToTheListener) {
    for (ModuleFormat format : {ModuleFormat::Mod, ModuleFormat::S3m, ModuleFormat::Xm, ModuleFormat::It}) {
        listener_.rows.clear();
        PlaySong(format);
        Advance(kRowFrames * 70 + kHalfRow);
        ASSERT_EQ(listener_.rows.size(), 71u) << ModuleFormatName(format);
        EXPECT_EQ(listener_.rows[0], std::make_pair(0, 0));
        EXPECT_EQ(listener_.rows[63], std::make_pair(0, 63));
        EXPECT_EQ(listener_.rows[64], std::make_pair(1, 0));
        EXPECT_EQ(listener_.rows[70], std::make_pair(1, 6));
        MusicPlayer::StopModule();
        MusicPlayer::FreeModule();
    }
}

// Ten and a half rows give 11 reports, and one more row gives the twelfth, row 11. Had the second
// PlayModule started the song again, the last report would be from its first rows.
TEST_F(MusicPlayerTest, PlayWhilePlayingOnlyRestartsTheOutput) {
    PlaySong();
    Advance(kRowFrames * 10 + kHalfRow);
    ASSERT_EQ(MusicPlayer::PlayModule(false), 0);
    Advance(kRowFrames);
    ASSERT_EQ(listener_.rows.size(), 12u);
    EXPECT_EQ(listener_.rows.back(), std::make_pair(0, 11));
}

TEST_F(MusicPlayerTest, PausedModuleResumesWhereItStopped) {
    PlaySong();
    Advance(kRowFrames * 5 + kHalfRow);
    MusicPlayer::Pause();
    Advance(kRowFrames * 20);
    // Rows 0 to 5 had begun before the pause; the 20 rows' worth of frames taken since add none.
    EXPECT_EQ(listener_.rows.size(), 6u);
    MusicPlayer::PlayModule(false);
    Advance(kRowFrames);
    EXPECT_EQ(listener_.rows.back(), std::make_pair(0, 6));
}

// Order 3 is the song's last and starts here at row 16, so 48 rows are left. The 64 rows advanced
// later run past its end, and the second jump must then start a finished module as well as move
// it.
TEST_F(MusicPlayerTest, SetModulePositionRestartsAtOrderAndRowWithTheSyncAttached) {
    PlaySong();
    Advance(kRowFrames * 3);
    listener_.rows.clear();
    ASSERT_EQ(MusicPlayer::SetModulePosition(3, 16, false), 0);
    Advance(kRowFrames * 2 + kHalfRow);
    EXPECT_EQ(listener_.rows, (std::vector<std::pair<int, int>>{{3, 16}, {3, 17}, {3, 18}}));
    // Again, after the module has played to its end.
    Advance(kRowFrames * 64);
    listener_.rows.clear();
    ASSERT_EQ(MusicPlayer::SetModulePosition(1, 0, false), 0);
    Advance(kHalfRow);
    EXPECT_EQ(listener_.rows, (std::vector<std::pair<int, int>>{{1, 0}}));
}

// Unlike a pause, a stop loses the place: the next PlayModule reports order 0 row 0 again, not row
// 6.
TEST_F(MusicPlayerTest, StoppedModuleIsSilentAndPlaysAgainFromTheStart) {
    PlaySong();
    Advance(kRowFrames * 5 + kHalfRow);
    EXPECT_EQ(MusicPlayer::StopModule(), 0);
    Advance(kRowFrames * 5);
    EXPECT_EQ(listener_.rows.size(), 6u);
    listener_.rows.clear();
    MusicPlayer::PlayModule(false);
    Advance(kHalfRow);
    EXPECT_EQ(listener_.rows, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(MusicPlayerTest, StoppingTheModuleStopsEveryOtherSoundToo) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, 44100);
    const HSTREAM track = BASS_StreamCreateFile(BASS_TRUE, f.bytes.data(), 0,
                                                static_cast<uint32_t>(f.bytes.size()), 0);
    // Started directly through BASS, so the player knows nothing of this track. It can fall silent
    // just because StopModule stops the whole output.
    BASS_StreamPlay(track, BASS_FALSE, 0);
    PlaySong();
    Advance(1000);
    MusicPlayer::StopModule();
    EXPECT_EQ(BASS_ChannelIsActive(track), BASS_ACTIVE_STOPPED);
}

// SetUp attached the listener, so its empty list also shows that passing null detaches it while
// the module plays on.
TEST_F(MusicPlayerTest, ListenerIsOptional) {
    MusicPlayer::SetSyncListener(nullptr);
    PlaySong();
    Advance(kRowFrames * 3);
    EXPECT_TRUE(listener_.rows.empty());
}

}  // namespace
