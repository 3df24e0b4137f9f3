// The whole-output start, stop and pause, several channels at once, and the three outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixtures.h"
#include "audio_session.h"
#include "module_writer.h"
#include "platform/audio/mp3_channel.h"

namespace {

// Two seconds at 44100 Hz and four at 22050 Hz, so no stream runs out during the tests that use
// it.
constexpr uint32_t kFrames = 44100 * 2;

// The stream is opened on the fixture's own bytes. Mp3Tone returns a reference to a cached
// fixture, so they outlast the handle.
HSTREAM Create(const Mp3Fixture& f) {
    return BASS_StreamCreateFile(BASS_TRUE, f.bytes.data(), 0,
                                 static_cast<uint32_t>(f.bytes.size()), BASS_MP3_SETPOS);
}

using WholeOutput = AudioSession;

TEST_F(WholeOutput, StopSilencesEveryChannelAndStartDoesNotBringThemBack) {
    const HSTREAM a = Create(Mp3Tone(44100, 2, kFrames));
    const HSTREAM b = Create(Mp3Tone(22050, 1, kFrames));
    // At speed 6 and tempo 125 a row lasts 0.12 s, so eight orders play for about a minute. The
    // module can only be found stopped because BASS_Stop stopped it.
    const std::vector<uint8_t> song = WriteModule(ModuleFormat::Xm, SongShape{8, 6, 125});
    const HMUSIC m = BASS_MusicLoad(BASS_TRUE, song.data(), 0, static_cast<uint32_t>(song.size()), 0);
    BASS_StreamPlay(a, BASS_FALSE, 0);
    BASS_StreamPlay(b, BASS_FALSE, 0);
    BASS_MusicPlayEx(m, 0, 0, BASS_FALSE);
    Advance(4410);
    ASSERT_EQ(BASS_Stop(), BASS_TRUE);
    for (uint32_t h : {a, b, m}) EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    const uint32_t positionA = BASS_ChannelGetPosition(a);
    // Positions are bytes in the stream's own format. A tenth of a second is 4410 frames of 4
    // bytes in the 44100 Hz stereo stream, but 2205 frames of 2 bytes in the 22050 Hz mono one.
    EXPECT_EQ(positionA, 4410u * 4);
    EXPECT_EQ(BASS_ChannelGetPosition(b), 2205u * 2);
    // After a stop there is nothing for the start to resume: the channels stay stopped and the
    // position does not move while frames are mixed.
    BASS_Start();
    Advance(4410);
    for (uint32_t h : {a, b, m}) EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetPosition(a), positionA);
    // Played again without a flush, a stopped stream carries on where it was.
    BASS_StreamPlay(a, BASS_FALSE, 0);
    Advance(4410);
    EXPECT_EQ(BASS_ChannelGetPosition(a), positionA + 4410 * 4);
    EXPECT_EQ(BASS_ChannelIsActive(b), BASS_ACTIVE_STOPPED);
}

TEST_F(WholeOutput, PauseHoldsEveryChannelAndStartResumesThem) {
    const HSTREAM a = Create(Mp3Tone(44100, 2, kFrames));
    const HSTREAM b = Create(Mp3Tone(48000, 2, kFrames));
    // Never played, so neither the pause nor the start may change its state from stopped.
    const HSTREAM idle = Create(Mp3Tone(22050, 1, kFrames));
    BASS_StreamPlay(a, BASS_FALSE, 0);
    BASS_StreamPlay(b, BASS_FALSE, 0);
    Advance(4410);
    ASSERT_EQ(BASS_Pause(), BASS_TRUE);
    EXPECT_EQ(BASS_ChannelIsActive(a), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelIsActive(b), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelIsActive(idle), BASS_ACTIVE_STOPPED);
    const uint32_t positionB = BASS_ChannelGetPosition(b);
    // A whole second is mixed while paused, so any channel that was not held would show a clearly
    // different position.
    Advance(44100);
    EXPECT_EQ(BASS_ChannelGetPosition(a), 4410u * 4);
    EXPECT_EQ(BASS_ChannelGetPosition(b), positionB);
    BASS_Start();
    EXPECT_EQ(BASS_ChannelIsActive(a), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(idle), BASS_ACTIVE_STOPPED);
    Advance(4410);
    EXPECT_EQ(BASS_ChannelGetPosition(a), 8820u * 4);
    // Resampled: the same share of its frames again, give or take the phase of one frame.
    EXPECT_NEAR(BASS_ChannelGetPosition(b), 2.0 * positionB, 4.0);
}

TEST_F(WholeOutput, ChannelPauseHoldsOneChannelThroughStartUntilResumed) {
    const HSTREAM a = Create(Mp3Tone(44100, 2, kFrames));
    const HSTREAM b = Create(Mp3Tone(44100, 2, kFrames));
    BASS_StreamPlay(a, BASS_FALSE, 0);
    BASS_StreamPlay(b, BASS_FALSE, 0);
    Advance(4410);
    ASSERT_EQ(BASS_ChannelPause(a), BASS_TRUE);
    EXPECT_EQ(BASS_ChannelPause(a), BASS_FALSE);  // only a playing channel can be paused
    EXPECT_EQ(BASS_ChannelIsActive(a), BASS_ACTIVE_PAUSED);
    Advance(4410);
    // The whole output was not paused here, so this start must not release the channel that was
    // paused by itself. Channel a stays at 4410 frames while b reaches three times that.
    BASS_Start();
    Advance(4410);
    EXPECT_EQ(BASS_ChannelGetPosition(a), 4410u * 4);
    EXPECT_EQ(BASS_ChannelGetPosition(b), 3 * 4410u * 4);
    ASSERT_EQ(BASS_ChannelResume(a), BASS_TRUE);
    // Resuming works only on a paused channel: a second call fails, and so does a handle of 0.
    EXPECT_EQ(BASS_ChannelResume(a), BASS_FALSE);
    EXPECT_EQ(BASS_ChannelResume(0), BASS_FALSE);
    Advance(4410);
    EXPECT_EQ(BASS_ChannelGetPosition(a), 2 * 4410u * 4);
    // A whole-output pause and start leave a channel held alone where it was.
    BASS_ChannelPause(b);
    // Here b is already held by its own pause when the whole output pauses, and it must still be
    // held after the start, while a plays on from 2 * 4410 to 3 * 4410 frames.
    BASS_Pause();
    BASS_Start();
    Advance(4410);
    EXPECT_EQ(BASS_ChannelIsActive(b), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelGetPosition(a), 3 * 4410u * 4);
}

TEST_F(WholeOutput, NothingIsHeardWhileStoppedOrPaused) {
    const std::string wav = FixtureDirectory() + "/silence.wav";
    // SetUp has already opened the capture output without a file, so it is closed and opened again
    // with one. TearDown still runs at the end and clears the selection.
    BASS_Free();
    AudioOutput::Select(AudioOutputKind::Capture, wav.c_str());
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    const HSTREAM a = Create(Mp3Tone(44100, 2, kFrames));
    BASS_StreamPlay(a, BASS_FALSE, 0);
    BASS_Pause();
    Advance(1000);
    // Start and stop follow each other with no frames mixed between them, so the stream never gets
    // to sound.
    BASS_Start();
    BASS_Stop();
    Advance(1000);
    BASS_Free();
    const WavData w = ReadWav(wav);
    // Silent time is still written: 1000 paused frames and 1000 stopped ones, with two samples
    // each.
    ASSERT_EQ(w.samples.size(), 2000u * 2);
    EXPECT_TRUE(std::all_of(w.samples.begin(), w.samples.end(), [](int16_t s) { return s == 0; }));
}

// Mixes a second of whatever play() starts into a WAV file and returns its samples.
template <typename F>
std::vector<int16_t> MixSecond(const std::string& name, F play) {
    // Each call needs its own name, because the file is named after it. The function opens and
    // closes the output itself, so it belongs in plain tests and not in an AudioSession one.
    const std::string wav = FixtureDirectory() + "/" + name + ".wav";
    AudioOutput::Select(AudioOutputKind::Capture, wav.c_str());
    // ASSERT_EQ would not compile here, as it can only be used in functions returning void.
    EXPECT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    play();
    AudioOutput::CaptureFrames(44100);
    // The output is closed before the file is read back, so that the capture is complete.
    BASS_Free();
    AudioOutput::ClearSelection();
    return ReadWav(wav).samples;
}

// Each recording starts from a fresh output with its streams at frame 0, so sample i of all three
// belongs to the same moment and can be compared exactly.
TEST(Mixing, TwoStreamsTogetherSoundAsTheSumOfEach) {
    const Mp3Fixture& first = Mp3Tone(44100, 2, kFrames);
    const Mp3Fixture& second = Mp3Tone(22050, 1, kFrames);
    const auto a = MixSecond("first", [&] { BASS_StreamPlay(Create(first), BASS_FALSE, 0); });
    const auto b = MixSecond("second", [&] { BASS_StreamPlay(Create(second), BASS_FALSE, 0); });
    const auto both = MixSecond("both", [&] {
        BASS_StreamPlay(Create(first), BASS_FALSE, 0);
        BASS_StreamPlay(Create(second), BASS_FALSE, 0);
    });
    ASSERT_EQ(both.size(), 44100u * 2);
    ASSERT_EQ(a.size(), both.size());
    ASSERT_EQ(b.size(), both.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < both.size(); ++i) {
        // The sum is formed as int and then limited to 16 bits: 30000 + 10000 gives 32767 and does
        // not wrap. The mixer must limit only the finished sum for this to match.
        const int sum = std::clamp(a[i] + b[i], -32768, 32767);
        // Differences are counted, so a fault gives one failure message and not up to 88200.
        if (both[i] != sum) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    // If the second stream were silent, the sums would match without any mixing, so this makes
    // sure it was heard.
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](int16_t s) { return s != 0; }));
}

// Checks that rounding does not build up over many video frames. One frame is 1837.5 audio frames
// at 24 fps and about 1471.5 at 29.97 fps, so single steps cannot all be equal, yet the total must
// be the rounded overall time: 100 frames at 29.97 fps give 147147.
TEST(Capture, WritesExactlyTheFramesOfTheRenderedVideoFrames) {
    struct Case {
        double fps;
        int videoFrames;
    };
    for (const Case c : {Case{30, 90}, Case{24, 71}, Case{25, 50}, Case{60, 121}, Case{29.97, 100}}) {
        const std::string wav = FixtureDirectory() + "/capture_" + std::to_string(c.videoFrames) + ".wav";
        AudioOutput::Select(AudioOutputKind::Capture, wav.c_str());
        ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
        ASSERT_EQ(AudioOutput::Current(), AudioOutputKind::Capture);
        // Five seconds of tone outlast the longest case, about 3.3 seconds, so the stream position
        // keeps moving to the end.
        const HSTREAM s = Create(Mp3Tone(44100, 2, 44100 * 5));
        BASS_StreamPlay(s, BASS_FALSE, 0);
        int64_t total = 0;
        for (int frame = 1; frame <= c.videoFrames; ++frame) {
            // Takes an absolute time in seconds since the output was opened and returns the frames
            // mixed by this call alone, hence the sum.
            total += AudioOutput::CaptureUntil(frame / c.fps);
        }
        const int64_t expected = std::llround(c.videoFrames / c.fps * 44100);
        EXPECT_EQ(total, expected) << c.fps;
        EXPECT_EQ(AudioOutput::FramesMixed(), static_cast<uint64_t>(expected));
        // The stream advanced by exactly the frames written.
        EXPECT_EQ(BASS_ChannelGetPosition(s), static_cast<uint32_t>(expected * 4));
        // Every case has run for at least two seconds by now, so half a second lies in the past
        // and nothing is mixed.
        EXPECT_EQ(AudioOutput::CaptureUntil(0.5), 0);  // time never runs backwards
        BASS_Free();
        AudioOutput::ClearSelection();
        const WavData w = ReadWav(wav);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.rate, 44100u);
        EXPECT_EQ(w.channels, 2);
        EXPECT_EQ(w.bits, 16);
        // The size stated in the header must agree with the samples really present, at 4 bytes per
        // stereo frame.
        EXPECT_EQ(w.declaredDataBytes, static_cast<uint32_t>(expected * 4));
        EXPECT_EQ(w.samples.size(), static_cast<size_t>(expected * 2));
    }
}

TEST(Capture, HoldsTheDecodedSamplesOfACdFormatStream) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, 44100);
    const auto mixed = MixSecond("exact", [&] { BASS_StreamPlay(Create(f), BASS_FALSE, 0); });
    // Decodes the same bytes without the mixer. Rate and channels already equal those of the
    // output, so no resampling may touch the samples and the match must be exact.
    auto channel = Mp3Channel::Create(f.bytes.data(), f.bytes.size(), false);
    std::vector<int16_t> decoded(44100 * 2);
    ASSERT_EQ(channel->DecodeNative(decoded.data(), 44100), 44100u);
    EXPECT_EQ(mixed, decoded);
}

TEST(Capture, IsOnlyAvailableOnTheCaptureOutput) {
    AudioOutput::Select(AudioOutputKind::Null, nullptr);
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    EXPECT_EQ(AudioOutput::Current(), AudioOutputKind::Null);
    // -1 means that this output cannot capture, as distinct from 0 for a time already reached.
    EXPECT_EQ(AudioOutput::CaptureUntil(1.0), -1);
    EXPECT_EQ(AudioOutput::CaptureFrames(10), -1);
    EXPECT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_FALSE);  // already running
    BASS_Free();
    AudioOutput::ClearSelection();
    EXPECT_EQ(BASS_Start(), BASS_FALSE);  // not running any more
}

TEST(Capture, UnwritableFileFailsInit) {
    AudioOutput::Select(AudioOutputKind::Capture, "/nonexistent/dir/out.wav");
    // Nothing is running after the failure, so only the selection has to be cleared.
    EXPECT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_FALSE);
    AudioOutput::ClearSelection();
}

// Waits up to two seconds for the stream to pass the byte position.
bool WaitForPosition(HSTREAM s, uint32_t bytes) {
    // 200 waits of 10 ms. A stream that does not move gives false after that, so the test fails
    // and does not hang.
    for (int i = 0; i < 200; ++i) {
        if (BASS_ChannelGetPosition(s) >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(NullOutput, PlaysOnWithTheWallClockWithoutADevice) {
    AudioOutput::Select(AudioOutputKind::Null, nullptr);
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    const HSTREAM s = Create(Mp3Tone(44100, 2, kFrames));
    // Taken before playing starts, so the elapsed time can only be too long and the upper limit
    // below stays fair.
    const auto start = std::chrono::steady_clock::now();
    BASS_StreamPlay(s, BASS_FALSE, 0);
    EXPECT_TRUE(WaitForPosition(s, 4410 * 4 * 2));  // 0.2 s
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // No faster than the clock (one mixing tick of slack).
    EXPECT_LE(BASS_ChannelGetPosition(s) / (44100.0 * 4), elapsed + 0.05);
    BASS_Free();
    AudioOutput::ClearSelection();
}

TEST(NullOutput, DeviceZeroMeansNoSound) {
    AudioOutput::Select(AudioOutputKind::Device, nullptr);
    // Device number 0 wins over the selected device output, and the call still succeeds.
    ASSERT_EQ(BASS_Init(0, 44100, 0, nullptr), BASS_TRUE);
    EXPECT_EQ(AudioOutput::Current(), AudioOutputKind::Null);
    BASS_Free();
    AudioOutput::ClearSelection();
}

TEST(NullOutput, ModuleSyncsComeFromTheMixingThread) {
    // These are static because the callback is passed as a plain function pointer, and a lambda
    // can only become one if it captures nothing.
    static std::thread::id seen;
    static std::atomic<int> calls{0};
    AudioOutput::Select(AudioOutputKind::Null, nullptr);
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    const std::vector<uint8_t> song = WriteModule(ModuleFormat::It, SongShape{});
    const HMUSIC m = BASS_MusicLoad(BASS_TRUE, song.data(), 0, static_cast<uint32_t>(song.size()), 0);
    BASS_ChannelSetSync(m, BASS_SYNC_MUSICPOS, 0xFFFFFFFF,
                        [](HSYNC, uint32_t, uint32_t, uint32_t) {
                            seen = std::this_thread::get_id();
                            ++calls;
                        },
                        0);
    BASS_MusicPlayEx(m, 0, 0, BASS_FALSE);
    // In the default song a row lasts 2.5 / 250 s = 10 ms, so five calls need about 50 ms. The
    // loop gives up after about two seconds.
    for (int i = 0; i < 200 && calls < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    BASS_Free();
    AudioOutput::ClearSelection();
    EXPECT_GE(calls.load(), 5);
    // On this output the callback runs on another thread than the one that set the sync, so
    // callbacks have to be written with that in mind.
    EXPECT_NE(seen, std::this_thread::get_id());
}

// SDL's dummy driver opens a device that pulls sound at the real rate without hardware.
TEST(DeviceOutput, PlaysThroughSdl) {
    // Set before BASS_Init because SDL reads the variable when its audio is started. It is removed
    // at the end so that later tests do not inherit it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioOutput::Select(AudioOutputKind::Device, nullptr);
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    EXPECT_EQ(AudioOutput::Current(), AudioOutputKind::Device);
    const HSTREAM s = Create(Mp3Tone(44100, 2, kFrames));
    BASS_StreamPlay(s, BASS_FALSE, 0);
    EXPECT_TRUE(WaitForPosition(s, 4410 * 4));
    BASS_Free();
    AudioOutput::ClearSelection();
    unsetenv("SDL_AUDIODRIVER");
}

TEST(DeviceOutput, FallsBackToTheNullOutputWithoutADevice) {
    // SDL knows no driver of this name, so opening the device fails; BASS_Init must succeed all
    // the same, on the null output.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioOutput::Select(AudioOutputKind::Device, nullptr);
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    EXPECT_EQ(AudioOutput::Current(), AudioOutputKind::Null);
    BASS_Free();
    AudioOutput::ClearSelection();
    unsetenv("SDL_AUDIODRIVER");
}

TEST(OutputChoice, EnvironmentPicksTheOutput) {
    // With no explicit selection left, the environment variables decide.
    AudioOutput::ClearSelection();
    const std::string wav = FixtureDirectory() + "/from_env.wav";
    setenv("TESSALY_AUDIO", "capture", 1);
    setenv("TESSALY_AUDIO_CAPTURE", wav.c_str(), 1);
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    EXPECT_EQ(AudioOutput::Current(), AudioOutputKind::Capture);
    AudioOutput::CaptureUntil(0.1);
    BASS_Free();
    // 0.1 s at 44100 Hz is 4410 frames of two samples.
    EXPECT_EQ(ReadWav(wav).samples.size(), 4410u * 2);
    // Only the variable changes between the two runs, which shows that it is read anew at each
    // BASS_Init and not kept from the first.
    setenv("TESSALY_AUDIO", "null", 1);
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    EXPECT_EQ(AudioOutput::Current(), AudioOutputKind::Null);
    BASS_Free();
    unsetenv("TESSALY_AUDIO");
    unsetenv("TESSALY_AUDIO_CAPTURE");
}

}  // namespace
