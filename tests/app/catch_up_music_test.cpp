// The script's music across the time line's catch-ups: start-up (the runs to -1 and 0), a
// later RunToTime and render --from put the tune where playing from the start would have it,
// and SYNCs met while catching up compare with that place.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/control/demo_control.h"
#include "app/demo_fixture.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "audio/audio_fixtures.h"
#include "fx/active_list.h"
#include "fx/recording_effect.h"
#include "fx/runtime_state.h"
#include "audio/module_writer.h"
#include "music/music_player.h"
#include "platform/audio/audio_output.h"

namespace {

constexpr uint32_t kRate = 44100;
const SongShape kSong{4, 1, 250};  // four orders of 64 rows, 0.01 s per row
constexpr uint32_t kRowFrames = kRate / 100;

std::vector<std::string> g_log;
RecordingEffect g_first("FIRSTSYNC", EffectRegistry::Program(), &g_log);
RecordingEffect g_second("SECONDSYNC", EffectRegistry::Program(), &g_log);

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class CatchUpMusicTest : public testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedDirectory_ = cwd;
        g_first.recordPasses = false;
        g_second.recordPasses = false;
        g_log.clear();
    }
    void TearDown() override {
        if (started_) OfflineShutDown();
        ASSERT_EQ(chdir(savedDirectory_.c_str()), 0);
    }
    // Starts the demo as playing does, with sound on the capture output (time moves only when
    // the test mixes).
    void Start(const std::string& script) {
        demo_ = std::make_unique<TestDemo>(script);
        demo_->Write("data/music/tune.xm", AsText(WriteModule(ModuleFormat::Xm, kSong)));
        demo_->Write("data/music/song.mp3", AsText(Mp3Tone(kRate, 2, kRate * 4).bytes));
        PlayOptions options;
        options.demoDirectory = demo_->Path();
        started_ = true;
        ASSERT_EQ(OfflineStartUp(options, "test", AudioOutputKind::Capture, nullptr), 0);
    }
    static void Advance(uint32_t frames) { ASSERT_EQ(AudioOutput::CaptureFrames(frames), frames); }
    static int32_t Order() { return GetRuntimeState().musicOrder.load(); }
    static int32_t Row() { return GetRuntimeState().musicRow.load(); }
    static bool Active(const Effect& effect) { return ActiveList::Program().Contains(&effect); }
    static std::vector<std::string> Starts(const std::string& name) {
        std::vector<std::string> starts;
        for (const std::string& entry : g_log) {
            if (entry.rfind(name + ".Start", 0) == 0) starts.push_back(entry);
        }
        return starts;
    }

    std::unique_ptr<TestDemo> demo_;
    std::string savedDirectory_;
    bool started_ = false;
};

constexpr char kModuleScript[] =
    "LOADTRACK SONG tune.xm\r\nPLAYMUSIC SONG ONCE\r\nSYNC 1 0\r\nFXSTART FIRSTSYNC\r\n"
    "SYNC 2 10\r\nFXSTART SECONDSYNC\r\nWAIT 0\r\n";

TEST_F(CatchUpMusicTest, StartUpPlaysTheModuleAndItsSyncsPass) {
    Start(kModuleScript);
    Advance(kRowFrames * 5 + kRowFrames / 2);
    EXPECT_EQ(Order(), 0);
    EXPECT_EQ(Row(), 5);
    EXPECT_EQ(DemoControl::Frame(0.055f), 1);
    EXPECT_FALSE(Active(g_first));
    Advance(kRowFrames * 59);
    EXPECT_EQ(Order(), 1);
    EXPECT_EQ(DemoControl::Frame(0.645f), 1);
    EXPECT_TRUE(Active(g_first));
    EXPECT_FALSE(Active(g_second));
}

TEST_F(CatchUpMusicTest, StartUpPlaysTheStreamFromItsStart) {
    Start("LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\nWAIT 0\r\n");
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    EXPECT_NEAR(MusicPlayer::GetStreamTime(), 0.0f, 0.001f);
    Advance(kRate / 2);
    EXPECT_NEAR(MusicPlayer::GetStreamTime(), 0.5f, 0.001f);
}

// The time line point of a SYNC met while catching up is where the module reached it.
TEST_F(CatchUpMusicTest, RunToTimePassesTheSyncsTheModuleHasReachedAndPlaysOnFromThere) {
    Start(kModuleScript);
    g_log.clear();
    EXPECT_EQ(DemoControl::RunToTime(1.002f), 1);
    EXPECT_TRUE(Active(g_first));
    EXPECT_FALSE(Active(g_second));
    EXPECT_EQ(Starts("FIRSTSYNC"), std::vector<std::string>{"FIRSTSYNC.Start 0.64"});
    Advance(kRowFrames / 2);
    EXPECT_EQ(Order(), 1);
    EXPECT_EQ(Row(), 36);
    Advance(kRowFrames * 38);  // order 2, row 10
    EXPECT_EQ(DemoControl::Frame(1.385f), 1);
    EXPECT_TRUE(Active(g_second));
}

// Run to the time it is at, the module plays on as it was: not put back to the start of its row.
TEST_F(CatchUpMusicTest, RunToTimeWhereTheModuleIsLeavesItPlaying) {
    Start(kModuleScript);
    Advance(kRowFrames * 5 + kRowFrames * 3 / 4);
    ASSERT_EQ(Row(), 5);
    EXPECT_EQ(DemoControl::RunToTime(0.0575f), 1);
    EXPECT_TRUE(MusicPlayer::ModuleIsPlaying());
    Advance(kRowFrames / 2);
    EXPECT_EQ(Order(), 0);
    EXPECT_EQ(Row(), 6) << "a quarter row of row 5 was left to play";
}

struct StreamCatchUp {
    const char* name;
    const char* script;
    float time;
    float streamTime;  // where the stream must be after RunToTime (time)
};

class StreamCatchUpTest : public CatchUpMusicTest, public testing::WithParamInterface<StreamCatchUp> {};

TEST_P(StreamCatchUpTest, PutsTheStreamAtTheSecondsSinceItStarted) {
    Start(GetParam().script);
    EXPECT_EQ(DemoControl::RunToTime(GetParam().time), 1);
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    EXPECT_NEAR(MusicPlayer::GetStreamTime(), GetParam().streamTime, 0.001f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamCatchUpTest,
    testing::Values(
        StreamCatchUp{"FromTheStart", "LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\nWAIT 0\r\n", 2.0f, 2.0f},
        StreamCatchUp{"AfterASyncTime", "LOADMP3 SONG song.mp3\r\nSYNCTIME 0.5\r\nPLAYMUSIC SONG ONCE\r\nWAIT 0\r\n",
                      2.0f, 1.5f},
        StreamCatchUp{"AfterASkip",
                      "LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\nSYNCTIME 1\r\nSKIPTOTIME 0.25\r\nWAIT 0\r\n",
                      2.0f, 1.25f}),
    [](const testing::TestParamInfo<StreamCatchUp>& info) { return std::string(info.param.name); });

TEST_F(CatchUpMusicTest, StoppedMusicStaysStopped) {
    Start("LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\nSYNCTIME 1\r\nSTOPMUSIC\r\nWAIT 0\r\n");
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    EXPECT_EQ(DemoControl::RunToTime(1.5f), 1);
    EXPECT_FALSE(GetRuntimeState().streamPlaying);
}

// The colour of a pixel of a PNG the render command wrote, as 0xRRGGBB.
uint32_t PixelOf(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return 0xFFFFFFFF;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return 0xFFFFFFFF;
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// Rendered from 1.005 s: the first SYNC (order 1, at 0.64 s) has passed, and the second (order
// 2 row 10, at 1.38 s) passes in the first frame whose music has got there.
TEST(RenderFromMusic, FramesFollowTheModuleFromTheStartTime) {
    TestDemo demo(
        "FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 0 0\r\n"
        "LOADTRACK SONG tune.xm\r\nPLAYMUSIC SONG ONCE\r\nSYNC 1 0\r\nFXCOMMAND FILTER BACKGROUND 0 1 0\r\n"
        "SYNC 2 10\r\nFXCOMMAND FILTER BACKGROUND 0 0 1\r\nWAIT 0\r\n");
    demo.Write("data/music/tune.xm", AsText(WriteModule(ModuleFormat::Xm, kSong)));
    const std::string out = demo.Path() + "/frames";
    const RunResult r = RunCommand(TessalyBinary() + " render --from 1.005 --to 1.5 --fps 25 --size 64x48 --out " +
                                   out + " " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    for (int n = 0; n < 12; ++n) {
        char name[64];
        snprintf(name, sizeof name, "/frame_%06d.png", n);
        EXPECT_EQ(PixelOf(out + name), n < 10 ? 0x00FF00u : 0x0000FFu) << "frame " << n;
    }
    const WavData wav = ReadWav(out + "/audio.wav");
    ASSERT_TRUE(wav.ok);
    EXPECT_TRUE(std::any_of(wav.samples.begin(), wav.samples.end(), [](int16_t s) { return s != 0; }))
        << "the module is heard";
}

}  // namespace
