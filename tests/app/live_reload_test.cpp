// Live reloading under a running demo: files are changed in the demo directory, the watch
// sees them, and the next frame of the reference device shows the new version; a file that
// no longer loads leaves the old one on screen and says so once. The demo runs in this
// process without a window, as the frame command runs it.

#include "app/control/live_reload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/shell/app_shell.h"
#include "app/control/demo_control.h"
#include "app/demo_fixture.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "audio/audio_fixtures.h"
#include "fx/effect_registry.h"
#include "fx/font_effect.h"
#include "fx/music_track_effect.h"
#include "fx/runtime_state.h"
#include "fx/effect_instances.h"
#include "fx/text_table.h"
#include "fx_scene/scene_fixture.h"
#include "platform/base/app_listeners.h"
#include "music/music_player.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "render/shader_manager.h"
#include "script/script_state.h"
#include "script/tune.h"

namespace {

using scenetest::CameraText;
using scenetest::Quad;
using scenetest::Tag;

// Starts a small demo from a TestDemo directory, rewrites its files while it runs and looks at the
// pixels, loaded objects and sounding channels that result. Start writes the files, launches the
// demo, begins live reloading and plays up to kTime; a test then changes a file and calls Pump,
// which takes the change in before drawing. A refused file is recognised by the old content
// staying, a reason in LiveReload::Message and a report on stderr that does not repeat. The demo,
// shaders, texts and mixer are reached through process-wide functions, so TearDown must end one
// run before the next begins.
constexpr uint32_t kRgb = 0x00FFFFFFu;
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kGreen = 0x00FF00u;
constexpr uint32_t kBlue = 0x0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kBackground = 0x000000u;  // the FILTER's background colour
constexpr float kTime = 5.0f;  // every test plays on from here
// A point inside the 64x64 pictures drawn at the top-left corner, clear of any text.
constexpr int kPictureX = 20;
constexpr int kPictureY = 20;
// CountReports finds reload reports on stderr by this text, so it has to match what the reloader
// prints.
constexpr char kReloadPrefix[] = "tessaly: reload: ";
// Rows from here down are searched for the message. The 64x64 test pictures end far above, so lit
// pixels here come from text.
constexpr int kLastLineTop = 456;

std::string PictureScript(const std::string& effect, const std::string& picture) {
    // The closing SYNCTIME keeps the script waiting until 100 s, long after the moments these
    // tests look at.
    return "FXLOAD " + effect + " 1 10 " + picture + "\r\nFXSTART " + effect + "\r\nSYNCTIME 100\r\n";
}

// Two quads: the left one takes material `left` (5 flat red, 6 the blue texture).
std::string SceneText(const std::string& left) {
    // Material 6 has a black diffuse colour, so blue on a quad can only come from the texture. The
    // right quad uses it whatever `left` is, which makes it the control when the left one changes.
    // The folder in the texture's path plays no part: the tests put blue.tga in data/textures.
    return Tag("SCENE", Tag("TEXTURE", Tag("ID", "1") + Tag("FILE", "\"c:\\maps\\blue.tga\"")) +
                            Tag("MATERIAL", Tag("ID", "5") + Tag("NAME", "\"FLATRED\"") + Tag("DIFFUSETEXTUREID", "-1") +
                                                Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "1.0 0.0 0.0")) +
                            Tag("MATERIAL", Tag("ID", "6") + Tag("NAME", "\"BLUE\"") + Tag("DIFFUSETEXTUREID", "1") +
                                                Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "0.0 0.0 0.0")) +
                            Quad("1", "LEFT", -2.0f, left) + Quad("2", "RIGHT", 2.0f, "6") + CameraText("9", "Camera01"));
}

constexpr char kSceneScript[] = "FXLOAD ESCENA_00 ROOM.TXT\r\nFXSTART ESCENA_00\r\nSYNCTIME 100\r\n";

// A shader script that paints the scene's FLATRED material flat in one colour.
std::string FlatShader(const std::string& rgb) {
    // The shader is tied to the scene by its name, which must equal the material's. Its colour
    // then replaces the material's red diffuse, so the left quad tells which version is in use.
    return "<SHADER><NAME>\"FLATRED\"</NAME><PASS><CULL>\"CULL_NONE\"</CULL>"
           "<COLOR><OP>\"PO_SELECTARG1\"</OP><ARG1>\"PA_TFACTOR\"</ARG1></COLOR>"
           "<TFACTORCOLOR><RGB>" + rgb + "</RGB></TFACTORCOLOR></PASS></SHADER>";
}

std::string Texts(const std::string& ids) {
    std::string text;
    // One record is written for each character: "BC" gives two texts, with the ids B and C.
    for (const char id : ids) {
        text += "<TEXT><ID>\"" + std::string(1, id) + "\"</ID><DATA>\"words\"</DATA></TEXT>";
    }
    return text;
}

int CountReports(const std::string& output) {
    int count = 0;
    // The search goes on one character past the start of the last match, so each report is counted
    // once, even where several share a line.
    for (size_t at = output.find(kReloadPrefix); at != std::string::npos; at = output.find(kReloadPrefix, at + 1)) {
        ++count;
    }
    return count;
}

// Holds one running demo and its clock. Tests change files through demo_, advance with Pump and
// read the last drawn frame with At, so a pixel check describes the latest Pump, or Start if there
// was none.
class LiveReloadTest : public testing::Test {
protected:
    static void SetUpTestSuite() { LinkEffectInstances(); }

    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // TearDown goes back here, so a run that changes the working directory does not affect the
        // next test.
        savedDirectory_ = cwd;
    }
    void TearDown() override {
        // Shutting down comes before leaving the directory. The demo's files still exist at this
        // point, because demo_ is destroyed after TearDown.
        if (started_) OfflineShutDown();
        ASSERT_EQ(chdir(savedDirectory_.c_str()), 0);
    }

    // Makes the demo with the script (prepare writes its other files), starts it, watches
    // it and plays the frame at kTime.
    template <typename Prepare>
    void Start(const std::string& script, Prepare prepare, AudioOutputKind audio = AudioOutputKind::Null) {
        demo_ = std::make_unique<TestDemo>(script);
        // The files must be in place before the start below, which loads what the script names.
        prepare(*demo_);
        PlayOptions options;
        options.demoDirectory = demo_->Path();
        // Set before the start is attempted, so TearDown also shuts down after a start that failed
        // half way.
        started_ = true;
        ASSERT_EQ(OfflineStartUp(options, "test", audio, nullptr), 0);
        // True asks for the directory watch. With false, changed files are taken in only when the
        // reload key is pressed.
        ASSERT_EQ(LiveReload::Begin(true), 0);
        ASSERT_EQ(DemoControl::RunToTime(kTime), 1);
    }
    void Start(const std::string& script) {
        Start(script, [](const TestDemo&) {});
    }

    // One turn of the main loop: what the watch saw is taken in, then the next frame is drawn.
    void Pump() {
        // The clock continues from kTime, so the first Pump draws 5.04 s and the second 5.08 s.
        // The music tests work out their expected positions from time_.
        time_ += 0.04f;
        // The step has to come before the frame, or a change would show one frame late and the
        // tests would read the old picture.
        LiveReload::Step(time_);
        ASSERT_EQ(DemoControl::Frame(time_), 1);
    }

    // A file that no longer loads reports in the frame that took it in and never again.
    void ExpectReportedOnce() {
        // At least one report rather than exactly one, since a single failure may print several
        // lines. The three further frames must then be silent although the broken file is still
        // there.
        EXPECT_GE(PumpCountingReports(1), 1);
        EXPECT_EQ(PumpCountingReports(3), 0);
    }

    // Pumps with stderr captured; returns how many reload reports it carried.
    int PumpCountingReports(int frames = 2) {
        // Only one capture of stderr can be active at a time, so this must not be called while
        // another one is open.
        testing::internal::CaptureStderr();
        for (int i = 0; i < frames; ++i) Pump();
        return CountReports(testing::internal::GetCapturedStderr());
    }

    static uint32_t At(int x, int y) {
        const auto& frames = OfflineFrames();
        // Pixels are stored row by row, so the index is y * width + x. The mask drops alpha, which
        // lets the result be compared with the plain colour constants.
        return frames.Pixels()[static_cast<size_t>(y) * static_cast<size_t>(frames.Width()) + static_cast<size_t>(x)] &
               kRgb;
    }

    // Pixels of the last text line of the screen that are not the background.
    static int LitPixelsOnTheLastLine() {
        int lit = 0;
        for (int y = kLastLineTop; y < OfflineFrames().Height(); ++y) {
            // The comparison adds 1 for a lit pixel and 0 for a background one.
            for (int x = 0; x < OfflineFrames().Width(); ++x) lit += At(x, y) != kBackground;
        }
        return lit;
    }

    std::unique_ptr<TestDemo> demo_;
    std::string savedDirectory_;
    bool started_ = false;
    // The time of the last drawn frame; Pump moves it on.
    float time_ = kTime;
};

TEST_F(LiveReloadTest, ChangedPictureShowsInTheNextFrame) {
    Start(PictureScript("IMAGE_00", "PIC"), [](const TestDemo& d) { d.WriteTga("data/images/pic.tga", 64, 64, 0xFFFF0000u); });
    EXPECT_EQ(At(kPictureX, kPictureY), kRed);
    demo_->WriteTga("data/images/pic.tga", 64, 64, 0xFF00FF00u);
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kGreen);
    // An empty message means that no file is in a failed state.
    EXPECT_EQ(LiveReload::Message(), "");
}

TEST_F(LiveReloadTest, PictureThatNoLongerLoadsKeepsTheOldOneAndReportsOnce) {
    Start(PictureScript("IMAGE_00", "PIC"), [](const TestDemo& d) { d.WriteTga("data/images/pic.tga", 64, 64, 0xFFFF0000u); });
    EXPECT_EQ(LitPixelsOnTheLastLine(), 0);
    demo_->Write("data/images/pic.tga", "not a picture");
    ExpectReportedOnce();
    EXPECT_EQ(At(kPictureX, kPictureY), kRed);
    // The message names the picture as the script spells it, PIC, not as the file on disk is
    // spelled.
    EXPECT_NE(LiveReload::Message().find("data/images/PIC"), std::string::npos) << LiveReload::Message();
    EXPECT_GT(LitPixelsOnTheLastLine(), 0) << "the reason is written on the screen";
    // Another file loading well does not hide it.
    demo_->Write("data/notes.txt", "to do");
    Pump();
    // The note belongs to the picture that failed, so it stays until that picture loads again.
    EXPECT_NE(LiveReload::Message(), "");
    // Mended, it shows, and the note goes.
    demo_->WriteTga("data/images/pic.tga", 64, 64, 0xFF0000FFu);
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kBlue);
    EXPECT_EQ(LiveReload::Message(), "");
    EXPECT_EQ(LitPixelsOnTheLastLine(), 0);
}

TEST_F(LiveReloadTest, ChangedTextureShowsOnTheSceneInTheNextFrame) {
    Start(kSceneScript, [](const TestDemo& d) {
        d.Write("data/scenes/room.txt", SceneText("5"));
        d.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
    });
    EXPECT_EQ(At(scenetest::kRightX, scenetest::kCentreY), kBlue);
    demo_->WriteTga("data/textures/blue.tga", 8, 8, 0xFF00FF00u);
    Pump();
    EXPECT_EQ(At(scenetest::kRightX, scenetest::kCentreY), kGreen);
    // The left quad has no texture, so it must stay red: a changed texture may not disturb other
    // materials.
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kRed);
}

TEST_F(LiveReloadTest, ChangedSceneTextIsBuiltAgainWithItsCache) {
    Start(kSceneScript, [](const TestDemo& d) {
        d.Write("data/scenes/room.txt", SceneText("5"));
        d.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
    });
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kRed);
    // The first load has already written the cache. Its bytes are kept so that the rebuilt one can
    // be told from it.
    const std::string cache = scenetest::ReadBytes((demo_->Path() + "/data/scenesbin/room.3px").c_str());
    demo_->Write("data/scenes/room.txt", SceneText("6"));
    Pump();
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kBlue);
    EXPECT_NE(scenetest::ReadBytes((demo_->Path() + "/data/scenesbin/room.3px").c_str()), cache)
        << "the cache holds the new scene";
}

TEST_F(LiveReloadTest, ASceneRebuiltOnSaveWritesNoCacheThroughALink) {
    std::string outside;
    Start(kSceneScript, [&outside](const TestDemo& d) {
        d.Write("data/scenes/room.txt", SceneText("5"));
        d.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
        // The cache folder leads to a folder beside the demo, standing for the rest of the disk.
        outside = d.Path() + "-outside";
        // The link is made before the demo starts, so both the first load and the later rebuild
        // meet a cache folder that leads outside. The quotes keep a path with spaces in one piece.
        ASSERT_EQ(system(("mkdir -p '" + outside + "' && ln -s '" + outside + "' '" + d.Path() + "/data/scenesbin'").c_str()),
                  0);
    });
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kRed);
    demo_->Write("data/scenes/room.txt", SceneText("6"));
    Pump();
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kBlue) << "the new scene is kept in memory";
    // Both spellings are looked for, because on a disk that tells case apart a cache written under
    // either name would be a separate file.
    EXPECT_FALSE(scenetest::FileExists((outside + "/room.3px").c_str()));
    EXPECT_FALSE(scenetest::FileExists((outside + "/ROOM.3PX").c_str()));
    // The outside folder lies beside the demo directory, not in it, so the test removes it itself.
    ASSERT_EQ(system(("rm -rf '" + outside + "'").c_str()), 0);
}

TEST_F(LiveReloadTest, SceneTextThatNoLongerLoadsKeepsTheOldSceneAndCache) {
    Start(kSceneScript, [](const TestDemo& d) {
        d.Write("data/scenes/room.txt", SceneText("5"));
        d.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
    });
    const std::string cachePath = demo_->Path() + "/data/scenesbin/room.3px";
    const std::string cache = scenetest::ReadBytes(cachePath.c_str());
    // The text ends inside SCENE, as a half-saved file would.
    demo_->Write("data/scenes/room.txt", "<SCENE><MESH><ID>1</ID>");
    ExpectReportedOnce();
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kRed);
    EXPECT_EQ(At(scenetest::kRightX, scenetest::kCentreY), kBlue);
    // The cache must still hold the old scene, byte for byte: a failed build may not overwrite it.
    EXPECT_EQ(scenetest::ReadBytes(cachePath.c_str()), cache);
    EXPECT_NE(LiveReload::Message(), "");
}

TEST_F(LiveReloadTest, ChangedShaderScriptRepaintsItsMaterialKeepingItsIndex) {
    Start(kSceneScript, [](const TestDemo& d) {
        d.Write("data/scenes/room.txt", SceneText("5"));
        d.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
        d.Write("data/shaders/flat.txt", FlatShader("0.0 1.0 0.0"));
    });
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kGreen);
    // The index and the reference count are noted before the change. A reload has to swap the
    // shader's contents in its own slot, because users that hold the index would otherwise point
    // at another shader, and the count must neither grow nor shrink.
    const int32_t index = ShaderManager::Find("FLATRED");
    const int32_t references = ShaderManager::Get(index)->refCount;
    demo_->Write("data/shaders/flat.txt", FlatShader("1.0 1.0 1.0"));
    Pump();
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kWhite);
    EXPECT_EQ(ShaderManager::Find("FLATRED"), index);
    EXPECT_EQ(ShaderManager::Get(index)->refCount, references);
}

TEST_F(LiveReloadTest, ShaderScriptThatNoLongerParsesKeepsEveryShaderOfTheFile) {
    Start(kSceneScript, [](const TestDemo& d) {
        d.Write("data/scenes/room.txt", SceneText("5"));
        d.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
        d.Write("data/shaders/flat.txt", FlatShader("0.0 1.0 0.0"));
    });
    // The first shader is good, the second has no name: the file as a whole is refused.
    demo_->Write("data/shaders/flat.txt", FlatShader("1.0 1.0 1.0") + "<SHADER><PASS></PASS></SHADER>");
    ExpectReportedOnce();
    // White would mean that the good first shader had been taken over before the second was found
    // faulty.
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kGreen);
    EXPECT_NE(LiveReload::Message().find("no name"), std::string::npos) << LiveReload::Message();
}

TEST_F(LiveReloadTest, ShaderWhoseNewTextureIsMissingKeepsItsOldPasses) {
    Start(kSceneScript, [](const TestDemo& d) {
        d.Write("data/scenes/room.txt", SceneText("5"));
        d.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
        d.Write("data/shaders/flat.txt", FlatShader("0.0 1.0 0.0"));
    });
    // This script parses well and fails later, when its texture is looked for, so the old passes
    // have to be kept until the new ones are complete.
    demo_->Write("data/shaders/flat.txt",
                 "<SHADER><NAME>\"FLATRED\"</NAME><PASS><TEXTURE>\"nowhere\"</TEXTURE></PASS></SHADER>");
    ExpectReportedOnce();
    EXPECT_EQ(At(scenetest::kLeftX, scenetest::kCentreY), kGreen);
    EXPECT_NE(LiveReload::Message(), "");
}

TEST_F(LiveReloadTest, ChangedScriptRunsToTheCurrentTime) {
    // Both pictures exist from the start, so the script is the one file that changes.
    Start(PictureScript("IMAGE_00", "RED"), [](const TestDemo& d) {
        d.WriteTga("data/images/red.tga", 64, 64, 0xFFFF0000u);
        d.WriteTga("data/images/green.tga", 64, 64, 0xFF00FF00u);
    });
    EXPECT_EQ(At(kPictureX, kPictureY), kRed);
    // The new script starts its picture at 3 s: a demo caught up to 5 s shows it at once.
    demo_->Write("data/script.txt", "FXLOAD IMAGE_01 1 10 GREEN\r\nSYNCTIME 3\r\nFXSTART IMAGE_01\r\nSYNCTIME 100\r\n");
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kGreen);
    // And one whose picture starts later than now shows nothing yet.
    demo_->Write("data/script.txt", "FXLOAD IMAGE_01 1 10 GREEN\r\nSYNCTIME 30\r\nFXSTART IMAGE_01\r\nSYNCTIME 100\r\n");
    Pump();
    // The background also shows that the picture of the previous script was taken down, not left
    // standing.
    EXPECT_EQ(At(kPictureX, kPictureY), kBackground);
}

TEST_F(LiveReloadTest, ScriptThatNoLongerParsesKeepsTheRunningOne) {
    Start(PictureScript("IMAGE_00", "RED"), [](const TestDemo& d) { d.WriteTga("data/images/red.tga", 64, 64, 0xFFFF0000u); });
    demo_->Write("data/script.txt", "FXSTART NOSUCHFX\r\n");
    // This script yields exactly two reports in one frame, so the count is checked directly
    // instead of through ExpectReportedOnce.
    EXPECT_EQ(PumpCountingReports(1), 2) << "the fault and the parse failure";
    EXPECT_EQ(PumpCountingReports(3), 0);
    EXPECT_EQ(At(kPictureX, kPictureY), kRed);
    EXPECT_NE(LiveReload::Message().find("NOSUCHFX"), std::string::npos) << LiveReload::Message();
}

TEST_F(LiveReloadTest, ScriptWhoseEffectsNoLongerLoadGivesWayToTheRunningOne) {
    Start(PictureScript("IMAGE_00", "RED"), [](const TestDemo& d) { d.WriteTga("data/images/red.tga", 64, 64, 0xFFFF0000u); });
    // The commands are valid but the picture does not exist, so the failure comes while effects
    // are loading, after parsing has succeeded. The earlier script must then be brought back,
    // showing its picture at the current time.
    demo_->Write("data/script.txt", PictureScript("IMAGE_01", "MISSING"));
    ExpectReportedOnce();
    EXPECT_EQ(At(kPictureX, kPictureY), kRed);
    EXPECT_NE(LiveReload::Message().find("MISSING"), std::string::npos) << LiveReload::Message();
}

// A font's scene (glyph "A" a block `width` units wide) for the text effects.
std::string FontScene(float width) {
    // The glyph is a rectangle from (0, 0) to (width, 1), made of the triangles 0 1 2 and 0 2 3.
    // Its width becomes the glyph's advance, so FontScene(3.0f) gives an advance of 3, and one
    // number tells which version is loaded.
    return Tag("SCENE", Tag("MATERIAL", Tag("ID", "1") + Tag("NAME", "\"GLYPH\"") + Tag("DIFFUSETEXTUREID", "-1") +
                                            Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "0.5 0.5 0.5")) +
                            Tag("MESH", Tag("ID", "1") + Tag("NAME", "\"A\"") + Tag("POSITION", "0.0 0.0 0.0") +
                                            Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                                            Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                                            Tag("MAXMESH", Tag("VERTICES", "0.0 0.0 0.0 " + std::to_string(width) +
                                                                               " 0.0 0.0 " + std::to_string(width) +
                                                                               " 0.0 1.0 0.0 0.0 1.0") +
                                                               Tag("UVVERTICES", "") + Tag("COLORVERTICES", "") +
                                                               Tag("FACES", Tag("VERTICESINDICES", "0 1 2 0 2 3") +
                                                                                Tag("MATERIALINDICES", "1 1")))));
}

TEST_F(LiveReloadTest, ChangedFontSceneGivesItsNewGlyphsAndABrokenOneKeepsThem) {
    Start("FXLOAD FONT_00 FONT.TXT\r\nSYNCTIME 100\r\n", [](const TestDemo& d) { d.Write("data/scenes/font.txt", FontScene(1.0f)); });
    // The pointer is taken once and used after both reloads, so a reload has to refill the same
    // effect object rather than replace it.
    auto* font = dynamic_cast<FontEffect*>(EffectRegistry::Program().Find("FONT_00"));
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->Glyph('A').advance, 1.0f);
    demo_->Write("data/scenes/font.txt", FontScene(3.0f));
    Pump();
    EXPECT_FLOAT_EQ(font->Glyph('A').advance, 3.0f);
    EXPECT_NE(font->Glyph('A').geometry, nullptr);
    demo_->Write("data/scenes/font.txt", "<SCENE><MESH>");
    ExpectReportedOnce();
    EXPECT_FLOAT_EQ(font->Glyph('A').advance, 3.0f);
    // The advance alone would not show that the shape was kept: the geometry must also survive the
    // failed load.
    EXPECT_NE(font->Glyph('A').geometry, nullptr);
}

// Music on the capture output: its clock moves only when the test mixes, so positions are exact.
constexpr uint32_t kRate = 44100;
// Ten seconds of stereo, long enough for the song to be still playing at kTime and in the frames
// after it.
std::string Song() {
    const std::vector<uint8_t>& bytes = Mp3Tone(kRate, 2, kRate * 10).bytes;
    return std::string(bytes.begin(), bytes.end());
}

constexpr char kSongScript[] = "LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\n";

// Every file that a reloaded script may name is written up front, so that the script is the only
// change the reloader sees.
void WriteSongDemo(const TestDemo& d) {
    d.Write("data/music/song.mp3", Song());
    // Another tune, told apart by its length: 12 s of mono.
    const std::vector<uint8_t>& other = Mp3Tone(kRate, 1, kRate * 12).bytes;
    d.Write("data/music/other.mp3", std::string(other.begin(), other.end()));
    d.WriteTga("data/images/red.tga", 64, 64, 0xFFFF0000u);
    d.WriteTga("data/images/green.tga", 64, 64, 0xFF00FF00u);
}

// The stream channel that sounds now (the tests play one at a time), or null.
const Channel* SoundingStream() {
    // The lock is held while the channels are walked. Callers get the pointer after it is released
    // and use it only to tell whether a channel is there and whether it is the same one.
    std::lock_guard<std::recursive_mutex> lock(Mixer::Lock());
    const Channel* sounding = nullptr;
    Mixer::ForEachChannel([&](Channel& channel) {
        if (!channel.IsModule() && channel.state == ChannelState::Playing) sounding = &channel;
    });
    return sounding;
}

TEST_F(LiveReloadTest, ScriptReloadLeavesAnUnchangedTunePlayingUntouched) {
    Start(std::string(kSongScript) + PictureScript("IMAGE_00", "RED"), WriteSongDemo, AudioOutputKind::Capture);
    // The music lags the demo clock by half a frame: near enough to play on, and a seek would show.
    ASSERT_EQ(AudioOutput::CaptureFrames(kRate / 50), kRate / 50);
    const Channel* const channel = SoundingStream();
    ASSERT_NE(channel, nullptr);
    const Tune* const tune = TuneList::Find("SONG");
    ASSERT_NE(tune, nullptr);
    // The address of the file's bytes is kept: a tune that was read again would have its data
    // elsewhere.
    const uint8_t* const data = tune->data.get();
    const float played = MusicPlayer::GetStreamTime();
    EXPECT_NEAR(played, kTime + 0.02f, 0.001f);

    demo_->Write("data/script.txt", std::string(kSongScript) + PictureScript("IMAGE_00", "GREEN"));
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kGreen);
    EXPECT_EQ(SoundingStream(), channel) << "the same channel plays on, never closed and opened again";
    EXPECT_EQ(Mixer::GetOutputState(), OutputState::Running);
    EXPECT_EQ(tune->data.get(), data) << "the file is not read again";
    EXPECT_EQ(GetScriptState().currentTune, tune);
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    // Nothing was mixed during the reload, so any change in the position would be a seek.
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), played) << "not moved to the demo's time";
    // 4410 frames are 0.1 s. Mixing them shows that the channel still yields sound and was not
    // merely left marked as playing.
    ASSERT_EQ(AudioOutput::CaptureFrames(kRate / 10), kRate / 10);
    EXPECT_NEAR(MusicPlayer::GetStreamTime(), played + 0.1f, 0.001f) << "and it goes on from there";
}

// One reloaded script and the tune that must sound after it. The expected position is the demo
// time minus startedAt, which is negative where the music has been moved ahead of the demo. When
// tune is null the test ends before file, startedAt and sameData are looked at.
struct TuneChange {
    const char* name;
    const char* music;    // the music lines of the reloaded script
    const char* tune;     // the tune that plays after it, or null for none
    const char* file;     // that tune's file
    float startedAt;      // the demo time from which it plays
    bool sameData;        // the tune keeps the data it had
};

// Joins the running-demo fixture with the table of cases, so each case gets a fresh demo.
class ScriptReloadTuneTest : public LiveReloadTest, public testing::WithParamInterface<TuneChange> {};

TEST_P(ScriptReloadTuneTest, PlaysWhatTheNewScriptPlaysWhereTheDemoIs) {
    const TuneChange& change = GetParam();
    Start(std::string(kSongScript) + PictureScript("IMAGE_00", "RED"), WriteSongDemo, AudioOutputKind::Capture);
    const Channel* const before = SoundingStream();
    ASSERT_NE(before, nullptr);
    // Taken before the reload, to tell afterwards whether the tune was read again or kept its
    // bytes.
    const uint8_t* const data = TuneList::Find("SONG")->data.get();

    demo_->Write("data/script.txt", std::string(change.music) + PictureScript("IMAGE_00", "GREEN"));
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kGreen);
    const Tune* const playing = GetScriptState().currentTune;
    if (!change.tune) {
        // Silence has to agree in three places: no current tune, no stream flagged as playing and
        // no sounding channel.
        EXPECT_EQ(playing, nullptr);
        EXPECT_FALSE(GetRuntimeState().streamPlaying);
        EXPECT_EQ(SoundingStream(), nullptr);
        return;
    }
    ASSERT_NE(playing, nullptr);
    EXPECT_STREQ(playing->name.get(), change.tune);
    EXPECT_STRCASEEQ(playing->file.c_str(), (std::string("data/Music/") + change.file).c_str());
    // Equal addresses mean that the bytes were reused. The same file must not be read again, while
    // another file under the same name must be.
    EXPECT_EQ(playing->data.get() == data, change.sameData);
    EXPECT_TRUE(GetRuntimeState().streamPlaying);
    EXPECT_NE(SoundingStream(), nullptr);
    // The demo stands at 5.04 s here. A tune started at 2 s must be at 3.04 s, and one that
    // skipped from 1 s to 3 s runs 2 s ahead, at 7.04 s. No sound is mixed in between, so the
    // position is exact to the tolerance.
    EXPECT_NEAR(MusicPlayer::GetStreamTime(), time_ - change.startedAt, 0.001f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptReloadTuneTest,
    testing::Values(
        TuneChange{"OtherFileSameName", "LOADMP3 SONG other.mp3\r\nPLAYMUSIC SONG ONCE\r\n", "SONG", "other.mp3", 0.0f,
                   false},
        TuneChange{"OtherName", "LOADMP3 TUNE other.mp3\r\nPLAYMUSIC TUNE ONCE\r\n", "TUNE", "other.mp3", 0.0f, false},
        TuneChange{"SameTuneStartedLater", "LOADMP3 SONG song.mp3\r\nSYNCTIME 2\r\nPLAYMUSIC SONG ONCE\r\n", "SONG",
                   "song.mp3", 2.0f, true},
        TuneChange{"SameTuneSkipped", "LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\nSYNCTIME 1\r\nSKIPTOTIME 3\r\n",
                   "SONG", "song.mp3", -2.0f, true},
        TuneChange{"SameTuneStopped", "LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\nSYNCTIME 1\r\nSTOPMUSIC\r\n",
                   nullptr, "", 0.0f, true},
        TuneChange{"SameTuneLoadedAgainAfterPlaying",
                   "LOADMP3 SONG song.mp3\r\nPLAYMUSIC SONG ONCE\r\nSYNCTIME 1\r\nLOADMP3 SONG song.mp3\r\n", nullptr, "",
                   0.0f, false}),
    [](const testing::TestParamInfo<TuneChange>& info) { return std::string(info.param.name); });

TEST_F(LiveReloadTest, ScriptReloadLeavesAMusicTrackWhereTheDemoIs) {
    Start("FXLOAD MP301 MP3 song.mp3\r\nFXSTART MP301\r\n" + PictureScript("IMAGE_00", "RED"),
          [](const TestDemo& d) {
              d.Write("data/music/song.mp3", Song());
              d.WriteTga("data/images/red.tga", 64, 64, 0xFFFF0000u);
              d.WriteTga("data/images/green.tga", 64, 64, 0xFF00FF00u);
          },
          AudioOutputKind::Capture);
    auto* track = dynamic_cast<MusicTrackEffect*>(EffectRegistry::Program().Find("MP301"));
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->playing);
    const double before = BASS_ChannelGetPosition(track->stream);
    // The expected position is worked out as a multiple of this one, so a start at zero would
    // prove nothing.
    ASSERT_GT(before, 0.0);
    demo_->Write("data/script.txt", "FXLOAD MP301 MP3 song.mp3\r\nFXSTART MP301\r\n" + PictureScript("IMAGE_00", "GREEN"));
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kGreen);
    ASSERT_TRUE(track->playing);
    // Started with the same lead at a time 0.04 s later: the same place of the file, moved on.
    const double lead = 0.3;
    const double expected = before * (time_ + lead) / (kTime + lead);
    // The ratio is 5.34 / 5.3, about 1.0075, so the track should have moved on by roughly 0.75 %.
    // The tolerance of 0.2 % is narrow enough to tell that from a track left where it was or
    // started again.
    EXPECT_NEAR(BASS_ChannelGetPosition(track->stream), expected, before * 0.002);
}

// The channel that sounds now with the song's stereo (the other file is mono), or null.
const Channel* SoundingStereoStream() {
    // Two streams sound at once in the test below, so taking any playing channel would not do. The
    // channel count tells them apart: the song is stereo and the music track's file is mono.
    std::lock_guard<std::recursive_mutex> lock(Mixer::Lock());
    const Channel* sounding = nullptr;
    Mixer::ForEachChannel([&](Channel& channel) {
        if (!channel.IsModule() && channel.state == ChannelState::Playing && !(channel.Flags() & BASS_SAMPLE_MONO)) {
            sounding = &channel;
        }
    });
    return sounding;
}

// A music track stops the whole output in play; a reload stops and starts it without that.
TEST_F(LiveReloadTest, ScriptReloadWithAMusicTrackLeavesTheTunePlayingUntouched) {
    // The tune and the music track play together, and both reloaded scripts hold the same music
    // lines; the picture is the one difference.
    const std::string music = std::string(kSongScript) + "FXLOAD MP301 MP3 other.mp3\r\nFXSTART MP301\r\n";
    Start(music + PictureScript("IMAGE_00", "RED"), WriteSongDemo, AudioOutputKind::Capture);
    auto* track = dynamic_cast<MusicTrackEffect*>(EffectRegistry::Program().Find("MP301"));
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->playing);
    const Channel* const tune = SoundingStereoStream();
    ASSERT_NE(tune, nullptr);
    const float played = MusicPlayer::GetStreamTime();

    demo_->Write("data/script.txt", music + PictureScript("IMAGE_00", "GREEN"));
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kGreen);
    // Restarting the track must not leave the whole output stopped, which would silence the tune
    // as well.
    EXPECT_EQ(Mixer::GetOutputState(), OutputState::Running);
    EXPECT_TRUE(track->playing);
    EXPECT_EQ(BASS_ChannelIsActive(track->stream), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(SoundingStereoStream(), tune) << "the tune's channel was neither stopped nor opened again";
    // No sound was mixed, so an equal position means that the tune was not moved either.
    EXPECT_FLOAT_EQ(MusicPlayer::GetStreamTime(), played);
}

TEST_F(LiveReloadTest, ChangedTextsFileReplacesTheTableAndBumpsItsGeneration) {
    Start(PictureScript("IMAGE_00", "RED"), [](const TestDemo& d) {
        d.WriteTga("data/images/red.tga", 64, 64, 0xFFFF0000u);
        d.Write("data/texts/text.txt", Texts("A"));
    });
    ASSERT_NE(TextTable::Find("A"), nullptr);
    const uint32_t generation = TextTable::Generation();
    // The new file leaves A out, so a table that merely added the new texts would still find it.
    demo_->Write("data/texts/text.txt", Texts("BC"));
    Pump();
    EXPECT_EQ(TextTable::Find("A"), nullptr);
    EXPECT_NE(TextTable::Find("C"), nullptr);
    EXPECT_NE(TextTable::Generation(), generation);
}

TEST_F(LiveReloadTest, TextsFileThatNoLongerReadsKeepsTheTable) {
    Start(PictureScript("IMAGE_00", "RED"), [](const TestDemo& d) {
        d.WriteTga("data/images/red.tga", 64, 64, 0xFFFF0000u);
        d.Write("data/texts/text.txt", Texts("A"));
    });
    // The record's address is kept along with the generation: the same address afterwards shows
    // that the old table is still the one in use.
    const TextRecord* record = TextTable::Find("A");
    const uint32_t generation = TextTable::Generation();
    // The quoted text is never closed, so the reader reaches the end of the file inside it.
    demo_->Write("data/texts/text.txt", "<TEXT><ID>\"B\"</ID><DATA>\"unfinished");
    ExpectReportedOnce();
    EXPECT_EQ(TextTable::Find("A"), record);
    EXPECT_EQ(TextTable::Generation(), generation);
}

TEST_F(LiveReloadTest, ReloadKeyReadsEveryLooseFileAgain) {
    Start(PictureScript("IMAGE_00", "PIC"), [](const TestDemo& d) { d.WriteTga("data/images/pic.tga", 64, 64, 0xFFFF0000u); });
    LiveReload::End();  // no watch: only the key notices
    ASSERT_EQ(LiveReload::Begin(false), 0);
    demo_->WriteTga("data/images/pic.tga", 64, 64, 0xFF00FF00u);
    Pump();
    // Still red: without the watch, a changed file alone does nothing.
    EXPECT_EQ(At(kPictureX, kPictureY), kRed);
    // The press goes through the key listener, and the Pump that follows takes the files in.
    // Nothing is drawn anew until then.
    GetKeyListener()->OnKeyDown(LiveReload::kReloadKey, 0);
    GetKeyListener()->OnKeyUp(LiveReload::kReloadKey, 0);
    Pump();
    EXPECT_EQ(At(kPictureX, kPictureY), kGreen);
}

TEST_F(LiveReloadTest, FilesOutsideWhatTheDemoUsesChangeNothing) {
    Start(PictureScript("IMAGE_00", "PIC"), [](const TestDemo& d) { d.WriteTga("data/images/pic.tga", 64, 64, 0xFFFF0000u); });
    demo_->Write("notes.txt", "todo");
    // This one lies in the picture folder, but no running effect uses it, so its broken contents
    // must not be reported.
    demo_->Write("data/images/other.tga", "not even a picture");
    // The shader folder is a place the demo reads from, yet a file of this kind in it must not be
    // parsed as a shader script.
    demo_->Write("data/shaders/readme.md", "not a shader script");
    EXPECT_EQ(PumpCountingReports(), 0);
    EXPECT_EQ(At(kPictureX, kPictureY), kRed);
    EXPECT_EQ(LiveReload::Message(), "");
}

}  // namespace
