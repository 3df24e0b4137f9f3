// The music-track effect: loading an MP3 from data/Music through the file system, where a
// late start begins in the file, and how stopping one track silences the whole output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "files/file_system.h"
#include "files/read_limits.h"
#include "fx/effect_instances.h"
#include "fx/effect_registry.h"
#include "fx/music_track_effect.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/bass_api.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"

namespace {

// The message sink is a plain function with no context argument, so it reaches the running
// fixture's list through this pointer. It is only valid between SetUp and TearDown.
std::vector<std::string>* g_messages = nullptr;
// Joins caption and text with a bar, so one string comparison checks both, as in "ERROR|Error file
// not found ...".
int CaptureMessage(const char* caption, const char* text) {
    g_messages->push_back(std::string(caption) + "|" + text);
    return 1;
}

// A long, low-rate file (cheap to encode) and a short one, in the CD format.
constexpr uint32_t kLongRate = 11025;
// 100 seconds, or 1,102,500 frames, so that a start 85.3 seconds in still falls inside the file.
constexpr uint32_t kLongFrames = kLongRate * 100;
// 5 seconds, or 220,500 frames, short enough for a late start to fall past the end.
constexpr uint32_t kShortFrames = 44100 * 5;

// Gives each test its own music directory, a BASS output that moves only when the test pulls
// frames, and two effects that share that output.
class MusicTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages = &messages_;
        SetMessageSink(CaptureMessage);
        // The files are written in lower case while the tests ask for names such as SHORT.MP3, so
        // loading also shows that case does not matter.
        directory_ = FixtureDirectory() + "/tracks";
        ASSERT_EQ(system(("mkdir -p " + directory_ + "/data/Music").c_str()), 0);
        ASSERT_TRUE(WriteBytes(directory_ + "/data/Music/long.mp3", Mp3Tone(kLongRate, 1, kLongFrames).bytes));
        ASSERT_TRUE(WriteBytes(directory_ + "/data/Music/short.mp3", Mp3Tone(44100, 2, kShortFrames).bytes));
        ASSERT_TRUE(WriteBytes(directory_ + "/data/Music/text.mp3", {'n', 'o', 'p', 'e'}));
        // Sparse: over the cap without taking the disk.
        ASSERT_TRUE(WriteBytes(directory_ + "/data/Music/huge.mp3", {0xFF}));
        // One byte over the limit is the smallest size that must be refused; the expected message
        // in LoadTexts names it as 268435457 bytes.
        std::filesystem::resize_file(directory_ + "/data/Music/huge.mp3", kMusicReadLimit.bytes + 1);
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        // The effect loads from the relative path data/Music, so the process has to stand in the
        // fixture directory. TearDown goes back to the saved one.
        ASSERT_EQ(chdir(directory_.c_str()), 0);
        FileSystem::Init();
        // The capture output is chosen before BASS_Init, so that the library opens on it and the
        // tests need no sound card.
        AudioOutput::Select(AudioOutputKind::Capture, nullptr);
        ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
        SetTime(0.0f);
    }
    void TearDown() override {
        // The effects let go of their streams while BASS is still initialised; BASS_Free comes
        // after them.
        first_.Shut();
        second_.Shut();
        BASS_Free();
        AudioOutput::ClearSelection();
        FileSystem::Shutdown();
        ASSERT_EQ(chdir(previous_), 0);
        SetMessageSink(nullptr);
        // The list dies with the fixture, so neither the sink nor the pointer may outlive this
        // call.
        g_messages = nullptr;
    }
    // Pulls output frames at 44100 a second, which is the only clock the streams have: 441 frames
    // are 10 ms.
    static void Advance(uint32_t frames) { ASSERT_EQ(AudioOutput::CaptureFrames(frames), frames); }

    std::vector<std::string> messages_;
    std::string directory_;
    char previous_[4096] = {};
    // Declared before the two effects because their constructors take a reference to it; it is
    // also destroyed after them.
    EffectRegistry registry_;
    MusicTrackEffect first_{"TRACK01", registry_};
    MusicTrackEffect second_{"MP301", registry_};
};

TEST_F(MusicTrackTest, LoadsTheWholeFileAndMakesAStream) {
    ASSERT_EQ(first_.Load("MP3 SHORT.MP3"), 0);
    EXPECT_EQ(first_.flags, MusicTrackEffect::kFlagLoaded);
    EXPECT_NE(first_.stream, 0u);
    EXPECT_EQ(first_.dataSize, static_cast<int32_t>(Mp3Tone(44100, 2, kShortFrames).bytes.size()));
    EXPECT_FALSE(first_.playing);
    // The length counts decoded bytes, not MP3 bytes: 220,500 stereo frames of 16-bit samples at 4
    // bytes each make 882,000.
    EXPECT_EQ(BASS_StreamGetLength(first_.stream), kShortFrames * 4);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MusicTrackTest, LoadTexts) {
    struct Case {
        const char* text;
        int result;
        int32_t flags;
        bool stream;
        const char* message;
    };
    // The cases run in order on one effect, so each load must also clear what the one before left:
    // the WAV line follows a loaded track and still expects no flags and no stream. Blanks before
    // and between words and any words after the name are ignored. TEXT.MP3 is read but cannot be
    // decoded, which counts as loaded, without a stream or a message.
    const Case cases[] = {
        {"\tMP3   LONG.MP3 extra", 0, MusicTrackEffect::kFlagLoaded, true, nullptr},
        {"WAV LONG.MP3", 0, 0, false, nullptr},
        {"", 0, 0, false, nullptr},
        {"MP3 MISSING.MP3", -1, 0, false, "ERROR|Error file not found data/Music/MISSING.MP3"},
        {"MP3", -1, 0, false, "ERROR|Error file not found data/Music/"},
        {"MP3 TEXT.MP3", 0, MusicTrackEffect::kFlagLoaded, false, nullptr},
        {"MP3 HUGE.MP3", -1, 0, false,
         "ERROR|data/Music/HUGE.MP3 is too large for a music file: 268435457 bytes, at most 256 MB"},
    };
    for (const Case& c : cases) {
        messages_.clear();
        EXPECT_EQ(first_.Load(c.text), c.result) << c.text;
        EXPECT_EQ(first_.flags, c.flags) << c.text;
        EXPECT_EQ(first_.stream != 0, c.stream) << c.text;
        // Without a stream nothing uses the file's bytes, so the effect must not hold on to them.
        if (!c.stream) {
            EXPECT_EQ(first_.data, nullptr) << c.text;
            EXPECT_EQ(first_.dataSize, 0) << c.text;
        }
        if (c.message) {
            EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.text;
        } else {
            EXPECT_TRUE(messages_.empty()) << c.text;
        }
    }
}

TEST_F(MusicTrackTest, ATooLongNameIsNotFound) {
    const std::string text = "MP3 " + std::string(300, 'A');
    EXPECT_EQ(first_.Load(text.c_str()), -1);
    ASSERT_EQ(messages_.size(), 1u);
    // rfind from position 0 is a prefix test, which leaves open how much of the long name the
    // message carries.
    EXPECT_EQ(messages_[0].rfind("ERROR|Error file not found data/Music/AAAA", 0), 0u);
}

TEST_F(MusicTrackTest, StartingWithoutAFilePlaysNothing) {
    ASSERT_EQ(first_.Load("WAV LONG.MP3"), 0);
    // Pausing the output makes a restart visible: if the empty Start below resumed it, the second
    // track would move.
    BASS_Pause();
    EXPECT_EQ(first_.Start(0.0f), 0);
    EXPECT_FALSE(first_.playing);
    // Not even the output was started again.
    const std::vector<uint8_t> ignored;
    ASSERT_EQ(second_.Load("MP3 SHORT.MP3"), 0);
    BASS_StreamPlay(second_.stream, BASS_FALSE, 0);
    Advance(441);
    // The stream was told to play and 441 frames were pulled, yet it stands at 0, so the output is
    // still paused.
    EXPECT_EQ(BASS_ChannelGetPosition(second_.stream), 0u);
    // A stream that could not be made: the start is harmless and silent.
    ASSERT_EQ(first_.Load("MP3 TEXT.MP3"), 0);
    EXPECT_EQ(first_.Start(0.0f), 0);
}

// One start: the time line stands at now, and startTime is what Start is given, both in seconds.
struct StartCase {
    const char* file;
    float now;
    float startTime;
    double expectedSeconds;  // < 0: the end of the file
};

TEST_F(MusicTrackTest, StartBeginsWhereTheTimeLineIs) {
    // The expected place is now - startTime + 0.3 seconds, held within the file: 95 - 10 + 0.3 =
    // 85.3, while 5 - 10 + 0.3 is negative and becomes 0. In the 5-second file 85.3 becomes the
    // end.
    const StartCase cases[] = {
        {"MP3 LONG.MP3", 10.0f, 10.0f, 0.3},     // the frame of its FXSTART
        {"MP3 LONG.MP3", 95.0f, 10.0f, 85.3},    // the time line restarted at 95
        {"MP3 LONG.MP3", 5.0f, 10.0f, 0.0},      // before its time: the beginning
        {"MP3 SHORT.MP3", 95.0f, 10.0f, -1.0},   // the file is shorter: its end
        {"MP3 SHORT.MP3", 2.0f, 0.0f, 2.3},
    };
    for (const StartCase& c : cases) {
        ASSERT_EQ(first_.Load(c.file), 0);
        SetTime(c.now);
        ASSERT_EQ(first_.Start(c.startTime), 0);
        EXPECT_TRUE(first_.playing);
        uint32_t rate = 0;
        BASS_ChannelGetAttributes(first_.stream, &rate, nullptr, nullptr);
        // Samples are 16-bit, so a frame takes 2 bytes in mono and 4 in stereo.
        const uint32_t frameBytes = (BASS_ChannelGetFlags(first_.stream) & BASS_SAMPLE_MONO) ? 2 : 4;
        const uint32_t bytesPerSecond = rate * frameBytes;
        // The position is worked out in float and cut down to a whole frame. For the long file 0.3
        // s is 22050 * 0.3 = 6615 bytes, and 6615 / 2 * 2 = 6614.
        const uint32_t expected =
            c.expectedSeconds < 0
                ? BASS_StreamGetLength(first_.stream)
                : static_cast<uint32_t>(static_cast<float>(bytesPerSecond) *
                                        static_cast<float>(c.expectedSeconds)) / frameBytes * frameBytes;
        EXPECT_EQ(BASS_ChannelGetPosition(first_.stream), expected) << c.file << " at " << c.now;
        // This holds at the end of the file too, because no frames have been pulled since the
        // start.
        EXPECT_EQ(BASS_ChannelIsActive(first_.stream), BASS_ACTIVE_PLAYING);
        first_.Stop();
    }
}

TEST_F(MusicTrackTest, StartedTrackPlaysOn) {
    ASSERT_EQ(first_.Load("MP3 SHORT.MP3"), 0);
    SetTime(0.0f);
    first_.Start(0.0f);
    Advance(44100);
    // The start at time 0 already lies 0.3 s in, which is 13,230 frames; one second of output adds
    // 44,100.
    EXPECT_EQ(BASS_ChannelGetPosition(first_.stream), (13230u + 44100u) * 4);
}

TEST_F(MusicTrackTest, TwoTracksPlayTogetherAndStoppingOneSilencesBoth) {
    ASSERT_EQ(first_.Load("MP3 SHORT.MP3"), 0);
    ASSERT_EQ(second_.Load("MP3 LONG.MP3"), 0);
    EXPECT_NE(first_.stream, second_.stream);
    SetTime(1.0f);
    first_.Start(1.0f);
    second_.Start(1.0f);
    const uint32_t firstStart = BASS_ChannelGetPosition(first_.stream);
    const uint32_t secondStart = BASS_ChannelGetPosition(second_.stream);
    Advance(44100);
    EXPECT_EQ(BASS_ChannelGetPosition(first_.stream), firstStart + 44100 * 4);
    // One second of output uses one second of the file at its own rate: 11,025 mono frames of 2
    // bytes, not 44,100.
    EXPECT_EQ(BASS_ChannelGetPosition(second_.stream), secondStart + kLongRate * 2);
    EXPECT_EQ(second_.Stop(), 0);
    EXPECT_FALSE(second_.playing);
    EXPECT_TRUE(first_.playing);  // its own flag says nothing of the output
    EXPECT_EQ(BASS_ChannelIsActive(first_.stream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(second_.stream), BASS_ACTIVE_STOPPED);
}

TEST_F(MusicTrackTest, ResetStopsAndShutReleasesEverything) {
    ASSERT_EQ(first_.Load("MP3 SHORT.MP3"), 0);
    first_.Start(0.0f);
    EXPECT_EQ(first_.Reset(), 0);
    EXPECT_FALSE(first_.playing);
    EXPECT_EQ(BASS_ChannelIsActive(first_.stream), BASS_ACTIVE_STOPPED);
    // Shut zeroes the field, so the handle is kept to ask BASS about the stream afterwards.
    const HSTREAM stream = first_.stream;
    EXPECT_EQ(first_.Shut(), 0);
    EXPECT_EQ(first_.stream, 0u);
    EXPECT_EQ(first_.data, nullptr);
    EXPECT_EQ(first_.dataSize, 0);
    EXPECT_EQ(first_.flags, 0);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 0xFFFFFFFFu);  // the stream is gone
    EXPECT_EQ(first_.Shut(), 0);                              // and again is harmless
}

TEST_F(MusicTrackTest, ReloadReplacesTheTrack) {
    ASSERT_EQ(first_.Load("MP3 SHORT.MP3"), 0);
    const HSTREAM old = first_.stream;
    ASSERT_EQ(first_.Reload("MP3 LONG.MP3"), 0);
    // BASS answers 0xFFFFFFFF for a handle it no longer knows, so the old stream was freed and not
    // just stopped.
    EXPECT_EQ(BASS_ChannelGetPosition(old), 0xFFFFFFFFu);
    EXPECT_EQ(BASS_StreamGetLength(first_.stream), kLongFrames * 2);
}

TEST_F(MusicTrackTest, CommandsAreTheBaseOnes) {
    EXPECT_EQ(first_.Command(0.0f, "LAYER 3"), 0);
    EXPECT_EQ(first_.layer, 3);
    // An unknown command is no error: it returns 0 and leaves the layer as it was.
    EXPECT_EQ(first_.Command(0.0f, "PLAY FASTER"), 0);
    EXPECT_EQ(first_.layer, 3);
    EXPECT_EQ(first_.Render(0.0f), 1);
}

TEST_F(MusicTrackTest, HelpTables) {
    const HelpEntry* table = nullptr;
    ASSERT_EQ(first_.GetLoadHelp(&table), 1);
    EXPECT_STREQ(table[0].syntax, "MP3 filename");
    EXPECT_STREQ(table[0].description, "loads music from data/music");
    ASSERT_EQ(first_.GetCommandHelp(&table), 1);
    EXPECT_STREQ(table[0].syntax, "No commands available");
    EXPECT_STREQ(table[0].description, "no commands available");
}

TEST(MusicTrackInstances, TheProgramHasEightTracks) {
    LinkEffectInstances();
    for (const char* name : {"TRACK01", "TRACK02", "TRACK03", "TRACK04", "MP301", "MP302", "MP303", "MP304"}) {
        Effect* effect = EffectRegistry::Program().Find(name);
        ASSERT_NE(effect, nullptr) << name;
        // The cast checks the type behind the name, as another effect could be registered under
        // it.
        EXPECT_NE(dynamic_cast<MusicTrackEffect*>(effect), nullptr) << name;
    }
    // In the registry, newest first: MP304 comes before TRACK01.
    int mp304 = -1, track01 = -1, index = 0;
    for (Effect* e = EffectRegistry::Program().First(); e; e = e->next, ++index) {
        if (std::string(e->name) == "MP304") mp304 = index;
        if (std::string(e->name) == "TRACK01") track01 = index;
    }
    // A distance of 7 leaves exactly six entries between the two, room for the other six tracks
    // and no more.
    EXPECT_EQ(track01 - mp304, 7);
}

}  // namespace
