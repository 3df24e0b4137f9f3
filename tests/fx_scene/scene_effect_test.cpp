// The scene effect: where a scene comes from (cache, text, memory), what its commands do to the
// scene and the picture, and its help tables, on frames drawn by the reference device.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/read_limits.h"
#include "fx/effect_instances.h"
#include "scene/scene_cache.h"
#include "moving_scene.h"
#include "scene_fixture.h"

namespace {

using namespace scenetest;

// Takes SceneEffect from a scene text on disk to pixels on the screen: the text is written into a
// scratch demo, Load reads it or its binary cache, Start sets the clock, Command changes the state
// and Frame draws the result. An existing cache wins over the text, an unreadable one is replaced,
// and a load can go on without a cache on disk. The later tests send commands, including numbers
// far out of range, and compare the scene's fields and the drawn frames. Cache, traces and
// messages outlive a single Load, so tests clear or compare them between loads.
constexpr char kCache[] = "data/scenesbin/test.3px";

// Adds nothing to SceneFixture; it gives these tests their suite name and SceneOutsideTest a base.
class SceneEffectTest : public SceneFixture {};

TEST_F(SceneEffectTest, AMissingCacheIsWrittenFromTheTextAndTheSceneDrawn) {
    WriteScene(TwoQuads());
    ASSERT_FALSE(FileExists("data/scenesbin")) << "a fresh demo has no cache folder";
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0) << (coretest::Messages().empty() ? "" : coretest::Messages()[0]);
    EXPECT_TRUE(effect_.loaded);
    EXPECT_TRUE(FileExists(kCache));
    // The file opens with its layout version as four bytes, lowest first. The explicit length 4
    // matters: without it the string would end at the first zero byte.
    EXPECT_EQ(ReadBytes(kCache).substr(0, 4), std::string("\x06\0\0\0", 4)) << "a cache of layout version 6";
    effect_.Start(0.0f);
    const auto frame = Frame(0.0f);
    EXPECT_EQ(At(frame, kLeftX, kCentreY), kRed);
    EXPECT_EQ(At(frame, kRightX, kCentreY), kBlue);
    EXPECT_EQ(At(frame, 320, kCentreY), kBlack);
    EXPECT_EQ(At(frame, 5, 5), kBlack);
    EXPECT_TRUE(coretest::Messages().empty());
}

TEST_F(SceneEffectTest, ACacheThatExistsIsReadWithoutRebuilding) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    const std::string written = ReadBytes(kCache);
    // A different text now: a cache that exists is what gets drawn.
    WriteScene(TwoQuads("0.0 1.0 0.0"));
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    // Identical bytes show that the new text, whose left quad is green, did not cause a rebuild.
    EXPECT_EQ(ReadBytes(kCache), written);
    EXPECT_EQ(effect_.GetScene().meshes.size(), 2u);
}

TEST_F(SceneEffectTest, TwoRunsDrawTheSameFrame) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Start(0.0f);
    const auto first = Frame(0.5f);
    ASSERT_TRUE(FileExists(kCache));
    // The files stay on disk across NewRun, so the next Load goes through the cache instead of the
    // text. Comparing whole frames then shows that the cache path loses nothing as long as the
    // text is still there.
    NewRun();
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0) << "the second run reads the cache";
    effect_.Start(0.0f);
    const auto second = Frame(0.5f);
    EXPECT_EQ(At(second, kLeftX, kCentreY), kRed) << "the flat material is made again from the text";
    EXPECT_EQ(At(second, kRightX, kCentreY), kBlue);
    EXPECT_TRUE(first == second) << "the frames differ";
}

TEST_F(SceneEffectTest, WithoutItsTextACacheFallsBackToShaderNames) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    NewRun();
    // With the text gone only the cache is left. It is enough for the blue quad, whose texture is
    // found by the shader's name, but not for the red one, whose plain colour comes from the text.
    ASSERT_EQ(remove("data/scenes/test.txt"), 0);
    // Traces of the first load are dropped, so the one looked for below can only come from the
    // load without a text.
    Traces().clear();
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_TRUE(HasTrace("Scene text data/scenes/TEST.TXT not found")) << (Traces().empty() ? "" : Traces()[0]);
    effect_.Start(0.0f);
    const auto frame = Frame(0.0f);
    EXPECT_EQ(At(frame, kRightX, kCentreY), kBlue) << "a texture named like its shader still shows";
    EXPECT_NE(At(frame, kLeftX, kCentreY), kRed) << "the flat colour existed only in the run that wrote the cache";
}

// One damaged cache file and the message its load should give. The bytes are a std::string and not
// a C string because they contain zeros.
struct BadCache {
    const char* name;
    std::string bytes;
    const char* message;  // null: none
};

TEST_F(SceneEffectTest, AnUnreadableCacheIsRemovedAndRebuiltFromTheText) {
    // The first file has version 5 where 6 is current. The last two have the right version but
    // promise more than follows: a count of 2 with no data, and a count of 0xFFFFFFFF, which must
    // not be trusted as a size to allocate. Only the old version is reported to the user; the
    // others are rebuilt silently.
    const BadCache cases[] = {
        {"another version", std::string("\x05\0\0\0\0\0\0\0", 8), SceneCache::kOldVersionMessage},
        {"empty", "", nullptr},
        {"cut short", std::string("\x06\0\0\0\x02\0\0\0", 8), nullptr},
        {"absurd count", std::string("\x06\0\0\0\xFF\xFF\xFF\xFF", 8), nullptr},
    };
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    // Every rebuild is compared with these bytes, so writing the same scene twice has to give the
    // same file: a timestamp or uninitialised padding in the cache would break this test.
    const std::string good = ReadBytes(kCache);
    for (const BadCache& c : cases) {
        coretest::Messages().clear();
        // Opening with wb empties the good cache left by the round before, so only the bad bytes
        // remain.
        FILE* file = fopen(kCache, "wb");
        fwrite(c.bytes.data(), 1, c.bytes.size(), file);
        fclose(file);
        EXPECT_EQ(effect_.Load("TEST.TXT"), 0) << c.name;
        EXPECT_EQ(ReadBytes(kCache), good) << c.name << ": written again from the text";
        if (c.message) {
            ASSERT_EQ(coretest::Messages().size(), 1u) << c.name;
            EXPECT_EQ(coretest::Messages()[0], std::string("ERROR: ") + c.message) << c.name;
        } else {
            EXPECT_TRUE(coretest::Messages().empty()) << c.name;
        }
        effect_.Start(0.0f);
        EXPECT_EQ(At(Frame(0.0f), kLeftX, kCentreY), kRed) << c.name;
    }
}

TEST_F(SceneEffectTest, AnUnreadableCacheWithoutItsTextIsRemovedAndTheLoadFails) {
    ASSERT_EQ(system("mkdir -p data/scenesbin"), 0);
    FILE* file = fopen(kCache, "wb");
    fwrite("\x05\0\0\0", 1, 4, file);
    fclose(file);
    EXPECT_EQ(effect_.Load("TEST.TXT"), -1);
    // The bad file goes even though there is no text to replace it with, and the failed load
    // leaves an effect that still accepts Render.
    EXPECT_FALSE(FileExists(kCache));
    EXPECT_FALSE(effect_.loaded);
    EXPECT_EQ(effect_.Render(0.0f), 1);
}

TEST_F(SceneEffectTest, ACacheOverItsCapWithoutItsTextFailsTheLoadWithAMessage) {
    ASSERT_EQ(system("mkdir -p data/scenesbin"), 0);
    FILE* file = fopen(kCache, "wb");
    // The version is the current one, so the file's size is the only reason left to refuse it.
    fwrite("\x06\0\0\0", 1, 4, file);
    fclose(file);
    // Growing the file fills it with zeros up to one byte over the cap, which avoids writing that
    // much data by hand.
    std::filesystem::resize_file(kCache, kSceneCacheReadLimit.bytes + 1);
    coretest::Messages().clear();
    EXPECT_EQ(effect_.Load("TEST.TXT"), -1);
    EXPECT_FALSE(effect_.loaded);
    // Comparing the whole list also checks that this is the only message. Its paths are in
    // capitals because they are built from the name given to Load, not from the name on disk.
    EXPECT_EQ(coretest::Messages(),
              std::vector<std::string>{"ERROR: Scene cache data/scenesbin/TEST.3PX cannot be read (larger than a scene "
                                       "cache may be) and there is no data/scenes/TEST.TXT to make it from"});
}

TEST_F(SceneEffectTest, ACacheTheDiskRefusesIsKeptInMemory) {
    WriteScene(TwoQuads());
    // A file where the folder should be: nothing can be written there, whoever runs the test.
    ASSERT_EQ(system("echo x > data/scenesbin"), 0);
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    // A cache that can't be written is only traced, never shown as an error, since the scene in
    // memory is complete and can be drawn.
    EXPECT_TRUE(HasTrace("Scene cache data/scenesbin/TEST.3PX could not be written"));
    EXPECT_TRUE(coretest::Messages().empty());
    effect_.Start(0.0f);
    const auto frame = Frame(0.0f);
    EXPECT_EQ(At(frame, kLeftX, kCentreY), kRed);
    EXPECT_EQ(At(frame, kRightX, kCentreY), kBlue);
}

// A folder beside the scratch demo, standing for the rest of the disk.
class SceneOutsideTest : public SceneEffectTest {
protected:
    // The base runs first because it provides dir_, from which the outside folder's name is made.
    void SetUp() override {
        SceneEffectTest::SetUp();
        outside_ = dir_ + "-outside";
        ASSERT_EQ(system(("mkdir -p " + outside_).c_str()), 0);
    }
    // The folder lies beside dir_ and not inside it, so it needs a removal of its own.
    void TearDown() override {
        SceneEffectTest::TearDown();
        ASSERT_EQ(system(("rm -rf " + outside_).c_str()), 0);
    }
    std::string outside_;
};

TEST_F(SceneOutsideTest, ACacheFolderThatIsALinkIsNeitherEmptiedNorWritten) {
    WriteScene(TwoQuads());
    // This content is no valid cache. Reached through the link it would look like an unreadable
    // one, which Load normally removes and writes again, so its survival shows the link was not
    // followed.
    WriteScene("precious", outside_ + "/test.3px");
    ASSERT_EQ(symlink(outside_.c_str(), "data/scenesbin"), 0);
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_EQ(ReadBytes((outside_ + "/test.3px").c_str()), "precious");
    // The cache's name would be built in capitals from TEST.TXT, so a file written through the
    // link could appear beside test.3px instead of replacing it. Both names are checked.
    EXPECT_FALSE(FileExists((outside_ + "/TEST.3PX").c_str()));
    EXPECT_TRUE(HasTrace("Scene cache data/scenesbin/TEST.3PX could not be written"));
    effect_.Start(0.0f);
    const auto frame = Frame(0.0f);
    EXPECT_EQ(At(frame, kLeftX, kCentreY), kRed);
    EXPECT_EQ(At(frame, kRightX, kCentreY), kBlue);
}

TEST_F(SceneOutsideTest, ADanglingCacheLinkIsNotFollowed) {
    WriteScene(TwoQuads());
    ASSERT_EQ(system("mkdir -p data/scenesbin"), 0);
    // The target doesn't exist yet. A plain open for writing would follow the link and create it
    // outside the demo, so the load must refuse to write there and keep the scene in memory.
    ASSERT_EQ(symlink((outside_ + "/made.3px").c_str(), kCache), 0);
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_FALSE(FileExists((outside_ + "/made.3px").c_str()));
    EXPECT_TRUE(HasTrace("could not be written"));
    effect_.Start(0.0f);
    EXPECT_EQ(At(Frame(0.0f), kLeftX, kCentreY), kRed);
}

TEST_F(SceneOutsideTest, ASceneTextOutsideTheDemoIsNotRead) {
    WriteScene(TwoQuads(), outside_ + "/evil.txt");
    // Keeps what follows the last slash, the folder's own name, to build a relative path from it.
    const std::string outsideName = outside_.substr(outside_.rfind('/') + 1);
    // Names are joined to data/scenes/: three steps up reach the folder beside the demo.
    for (const std::string& name : {"../../../" + outsideName + "/evil.txt",
                                    "..\\..\\..\\" + outsideName + "\\EVIL.TXT"}) {
        Traces().clear();
        // The text exists and holds a valid scene, so the refusal is due to its place alone.
        // Backslashes and capitals must lead to the same answer as the plain form.
        EXPECT_EQ(effect_.Load(name.c_str()), -1) << name;
        EXPECT_FALSE(effect_.loaded) << name;
        EXPECT_TRUE(HasTrace("leads outside the demo directory")) << name;
        EXPECT_FALSE(FileExists("data/scenesbin/evil.3px")) << name;
    }
}

TEST_F(SceneEffectTest, LoadFailures) {
    // 45 characters more than a path may hold; the message below therefore repeats 255 of them and
    // not 300.
    const std::string tooLong(300, 'A');
    // The word is cut to a path's 255 characters before it is tried.
    const std::string tooLongMessage = "ERROR: Error loading data/scenes/" + std::string(255, 'A') +
                                       " (the name is too long: a path holds at most 255 characters)";
    // The last entry points into tooLong and tooLongMessage, so both strings must live as long as
    // this table.
    const struct {
        const char* name;
        const char* args;
        const char* message;  // null: none
    } cases[] = {
        {"no word", " \t", nullptr},
        {"a text that does not exist", "NOPE.TXT", "ERROR: Error loading data/scenes/NOPE.TXT (doesn't exist?)"},
        {"a text without a camera", "NOCAM.TXT", "ERROR: Scene doesnt have a camera!!!"},
        {"a path too long", tooLong.c_str(), tooLongMessage.c_str()},
    };
    // A well-formed scene with nothing in it, so the load gets past the file and fails on the
    // camera.
    WriteScene(Tag("SCENE", ""), "data/scenes/nocam.txt");
    for (const auto& c : cases) {
        coretest::Messages().clear();
        EXPECT_EQ(effect_.Load(c.args), -1) << c.name;
        if (c.message) {
            ASSERT_EQ(coretest::Messages().size(), 1u) << c.name;
            EXPECT_EQ(coretest::Messages()[0], c.message) << c.name;
        } else {
            EXPECT_TRUE(coretest::Messages().empty()) << c.name;
        }
        EXPECT_FALSE(effect_.loaded) << c.name;
    }
    // A failed load must not leave a cache behind: later loads would prefer it to a corrected
    // text.
    EXPECT_FALSE(FileExists("data/scenesbin/nope.3px"));
    EXPECT_FALSE(FileExists("data/scenesbin/nocam.3px"));
}

TEST_F(SceneEffectTest, ReloadRebuildsTheCacheFromTheText) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    // The number of cameras tells the two texts apart without drawing: the cached scene has one,
    // the new text three.
    const std::string threeCameras = CameraText("9", "A") + CameraText("10", "B") + CameraText("11", "C");
    WriteScene(TwoQuads("1.0 0.0 0.0", threeCameras));
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_EQ(effect_.GetScene().cameras.size(), 1u) << "a plain load keeps the cache";
    // Reload passes over the existing cache and goes to the text, where Load would keep returning
    // the old scene.
    ASSERT_EQ(effect_.Reload("TEST.TXT"), 0);
    EXPECT_EQ(effect_.GetScene().cameras.size(), 3u);
    effect_.Start(0.0f);
    EXPECT_EQ(At(Frame(0.0f), kLeftX, kCentreY), kRed);
}

TEST_F(SceneEffectTest, ShutClearsTheSceneAndStopsDrawing) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    // HIDE gives the visible flag a value other than its default, so the check after Shut can tell
    // a kept flag from a reset one.
    effect_.Command(0.0f, "HIDE");
    EXPECT_EQ(effect_.Shut(), 0);
    EXPECT_FALSE(effect_.loaded);
    EXPECT_TRUE(effect_.GetScene().meshes.empty());
    EXPECT_EQ(At(Frame(0.0f), kLeftX, kCentreY), kBlack);
    EXPECT_FALSE(effect_.visible) << "visibility survives a shut";
    EXPECT_EQ(effect_.Shut(), 0) << "harmless twice";
}

// The quad slides two units a second: hidden time still passes on the scene's clock.
TEST_F(SceneEffectTest, HideStopsDrawingAndShowResumes) {
    WriteScene(SlidingQuad());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Start(0.0f);
    EXPECT_EQ(At(Frame(0.5f), ScreenXOf(SlideX(0.5f)), kCentreY), kRed) << "drawn before the HIDE";
    effect_.Command(1.0f, "HIDE");
    for (const float t : {1.0f, 2.0f}) {
        const auto hidden = Frame(t);
        // Every pixel equals the first one, so nothing was drawn anywhere, not just at the place
        // where the quad would be.
        EXPECT_EQ(std::count(hidden.begin(), hidden.end(), hidden[0]), static_cast<long>(hidden.size()))
            << "nothing is drawn while hidden, at " << t;
        EXPECT_EQ(At(hidden, ScreenXOf(SlideX(t)), kCentreY), kBlack) << t;
    }
    effect_.Command(3.0f, "SHOW");
    const auto shown = Frame(3.0f);
    // At 3 s the quad's centre is at x = -4 + 2 * 3 = 2, column 431; at 1 s, when it was hidden,
    // it was at x = -2, column 209. A clock that stopped with the HIDE would show it at the second
    // place.
    EXPECT_EQ(At(shown, ScreenXOf(SlideX(3.0f)), kCentreY), kRed) << "where the clock has it at 3 s";
    EXPECT_EQ(At(shown, ScreenXOf(SlideX(1.0f)), kCentreY), kBlack) << "not where it was hidden";
    EXPECT_EQ(At(Frame(3.5f), ScreenXOf(SlideX(3.5f)), kCentreY), kRed) << "and it goes on moving";
}

TEST_F(SceneEffectTest, AViewportDrawsTheSceneIntoItsRectangle) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Start(0.0f);
    // A fifth number is ignored and the rectangle applies at once; the gradual change has its own
    // command, VIEWPORTMORPH.
    for (const char* command : {"VIEWPORT 0 0 320 240", "VIEWPORT 0 0 320 240 5"}) {
        effect_.Command(0.0f, command);
        EXPECT_FALSE(effect_.morphActive) << command << ": a fifth value does not morph";
        const auto frame = Frame(0.0f);
        // The viewport is half the screen in both directions, so every point of the full picture
        // is found at half its coordinates.
        EXPECT_EQ(At(frame, kLeftX / 2, kCentreY / 2), kRed) << command;
        EXPECT_EQ(At(frame, kRightX / 2, kCentreY / 2), kBlue) << command;
        EXPECT_EQ(At(frame, kRightX, kCentreY), kBlack) << command;
    }
    effect_.Command(0.0f, "VIEWPORT 320 240 320 240");
    const auto lower = Frame(0.0f);
    // Positions inside the viewport are halved first and then moved by its corner at (320, 240).
    EXPECT_EQ(At(lower, 320 + kLeftX / 2, 240 + kCentreY / 2), kRed);
    EXPECT_EQ(At(lower, kLeftX / 2, kCentreY / 2), kBlack);
}

TEST_F(SceneEffectTest, ViewportNumbersFromScriptsReachTheDeviceSafely) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Start(0.0f);
    // The far edges are worked out from the numbers given, then cut to the 640 x 480 screen. For
    // 600 400 200 200 they are 800 and 600, cut to 640 and 480, which leaves 40 x 80. For y = -100
    // and h = 580 the bottom edge is 480, so the full height remains. Negative sizes become 0, and
    // NAN or a word counts as 0.
    const struct {
        const char* command;
        SceneViewport drawn;
    } cases[] = {
        {"VIEWPORT NAN NAN 320 240", {0, 0, 320, 240}},
        {"VIEWPORT 0 0 INF 1E30", {0, 0, 640, 480}},
        {"VIEWPORT -1E30 -100 1E30 580", {0, 0, 0, 480}},
        {"VIEWPORT 600 400 200 200", {600, 400, 40, 80}},
        {"VIEWPORT 100 100 -50 -50", {100, 100, 0, 0}},
        {"VIEWPORTMORPH -INF 0 INF 480 1", {0, 0, 0, 480}},
        {"VIEWPORT A B C D", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        effect_.Command(10.0f, c.command);
        // Drawing at 20 s lets the one-second morph sent at 10 s end before the rectangle is read.
        Frame(20.0f);
        const Scene& scene = effect_.GetScene();
        EXPECT_EQ(scene.x, c.drawn.x) << c.command;
        EXPECT_EQ(scene.y, c.drawn.y) << c.command;
        EXPECT_EQ(scene.w, c.drawn.w) << c.command;
        EXPECT_EQ(scene.h, c.drawn.h) << c.command;
    }
}

TEST_F(SceneEffectTest, AnyNumbersInCommandsStillDraw) {
    // Animated: the left quad and the camera have position-rotation tracks, the camera a
    // field-of-view track, so the scene time reaches every controller.
    std::string text = TwoQuads("1.0 0.0 0.0", CameraText("9", "Camera01") + CameraText("10", "Cam2"));
    // Seven numbers make a sample: a position and a rotation, here the one that turns nothing. All
    // samples of a track are equal, so the choice of sample can't change the picture.
    const std::string still = "0.0 0.0 0.0 0.0 0.0 0.0 1.0 ";
    const std::string seen = "0.0 10.0 0.0 0.0 0.0 0.0 1.0 ";
    // The controllers go in just before the closing tag, so they are part of the scene element.
    text.insert(text.size() - std::strlen("</SCENE>"),
                Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "1") +
                                      Tag("DATA", Tag("SAMPLES", still + still + still))) +
                    Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "9") +
                                          Tag("DATA", Tag("SAMPLES", seen + seen))) +
                    Tag("CONTROLLER", Tag("TYPE", "\"FLOAT\"") + Tag("OWNERID", "9") +
                                          Tag("DATA", Tag("SAMPLES", "60.0 60.0"))));
    WriteScene(text);
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    ASSERT_EQ(effect_.GetScene().posRotControllers.size(), 2u);
    effect_.Start(0.0f);
    // Every later frame is measured against this one, so it is first checked to show the red quad.
    const auto reference = Frame(0.0f);
    ASSERT_EQ(At(reference, kLeftX, kCentreY), kRed);

    // What a frame shows: the picture without the command, nothing at all, or the quads'
    // pixels, no others, in the colours given (fog changes colours, never coverage).
    enum class Shows { AsBefore, Nothing, Recoloured };
    // The two colours matter only for Recoloured; the other kinds leave them at 0.
    struct Sight {
        Shows shows;
        uint32_t left = 0, right = 0;
    };
    const Sight asBefore{Shows::AsBefore};
    const Sight nothing{Shows::Nothing};
    // Each command is sent at 1 s to a scene without fog, shake or offset; frames follow at these
    // times, in this order.
    const float times[] = {0.0f, 1.0f, 1.5f, 1.0e30f};
    const struct {
        const char* command;
        Sight sights[4];
    } cases[] = {
        // Whichever sample a time that is no number picks, the still tracks look the same.
        {"SETTIME NAN", {asBefore, asBefore, asBefore, asBefore}},
        {"SETTIME 1E38", {asBefore, asBefore, asBefore, asBefore}},
        {"SETTIME -INF", {asBefore, asBefore, asBefore, asBefore}},
        // With a duration of -1 the fade is already over at 0 s: the shake never shows.
        {"NOISE NAN INF 1E38 -1", {asBefore, asBefore, asBefore, asBefore}},
        // A duration that is no number ends the shake at once.
        {"NOISE 1 1 1 NAN", {asBefore, asBefore, asBefore, asBefore}},
        // Shaken 1E38 units away there is nothing to see, until the shake is over.
        {"NOISE 1E38 -1E38 1 1E-40", {nothing, nothing, asBefore, asBefore}},
        // A fog range that is no number fogs everything: the quads in the colour (0, 255, 0).
        {"FOG ON NAN INF NAN 2 -2",
         {{Shows::Recoloured, 0x00FF00u, 0x00FF00u}, {Shows::Recoloured, 0x00FF00u, 0x00FF00u},
          {Shows::Recoloured, 0x00FF00u, 0x00FF00u}, {Shows::Recoloured, 0x00FF00u, 0x00FF00u}}},
        // A reversed range is still linear: depth 0.909 keeps 0.909 of each colour, the rest white.
        {"FOG ON 1 0 1 1 1",
         {{Shows::Recoloured, 0xFF1717u, 0x1717FFu}, {Shows::Recoloured, 0xFF1717u, 0x1717FFu},
          {Shows::Recoloured, 0xFF1717u, 0x1717FFu}, {Shows::Recoloured, 0xFF1717u, 0x1717FFu}}},
        // The viewport saturates below the screen: empty, so nothing is drawn.
        {"VIEWPORTMORPH NAN INF -INF 1E38 NAN", {nothing, nothing, nothing, nothing}},
        {"CAMERA", {asBefore, asBefore, asBefore, asBefore}},
    };
    for (const auto& c : cases) {
        // Commands leave their effect in the scene, so each round first undoes what the round
        // before may have set. Without this a fog or an empty viewport would carry over into the
        // next case.
        effect_.Command(0.0f, "SETTIME 0");
        effect_.Command(0.0f, "NOISE 0 0 0 0");
        effect_.Command(0.0f, "FOG OFF");
        effect_.Command(0.0f, "VIEWPORT 0 0 640 480");
        effect_.Command(0.0f, "CAMERA CAMERA01");
        effect_.Command(1.0f, c.command);
        for (int i = 0; i < 4; ++i) {
            const auto frame = Frame(times[i]);
            const Sight& sight = c.sights[i];
            const std::string where = std::string(c.command) + " at " + std::to_string(times[i]);
            ASSERT_EQ(frame.size(), reference.size()) << where;
            switch (sight.shows) {
                case Shows::AsBefore:
                    // The comparison is exact, with no tolerance, so a shift of the camera that
                    // changes even one pixel fails.
                    EXPECT_TRUE(frame == reference) << where << ": the picture changed";
                    break;
                case Shows::Nothing:
                    EXPECT_EQ(std::count(frame.begin(), frame.end(), frame[0]), static_cast<long>(frame.size()))
                        << where << ": something was drawn";
                    // The frame is known to be of one colour by now; this shows that the colour is
                    // the background's black.
                    EXPECT_EQ(At(frame, 5, 5), kBlack) << where;
                    break;
                case Shows::Recoloured: {
                    size_t moved = 0;
                    for (size_t p = 0; p < frame.size(); ++p) {
                        // Counts pixels that are background in one frame and drawn in the other.
                        // Alpha is masked off, and a change from one colour to another doesn't
                        // count, because fog may do that.
                        moved += ((frame[p] & 0xFFFFFFu) == kBlack) != ((reference[p] & 0xFFFFFFu) == kBlack);
                    }
                    EXPECT_EQ(moved, 0u) << where << ": pixels drawn outside the quads or missing in them";
                    // Fog colours are cut to the range 0 to 1: NAN 2 -2 becomes (0, 1, 0), which
                    // is 0x00FF00 where the fog is complete.
                    EXPECT_EQ(At(frame, kLeftX, kCentreY), sight.left) << where;
                    // With the range from 1 to 0 the colour's share is (0 - 0.909) / (0 - 1) =
                    // 0.909. White supplies the other 0.091, and 0.091 * 255 is about 23 or 0x17:
                    // blue becomes 0x1717FF.
                    EXPECT_EQ(At(frame, kRightX, kCentreY), sight.right) << where;
                    break;
                }
            }
        }
    }
    effect_.Command(2.0f, "SETTIME 0");
    effect_.Command(2.0f, "NOISE 0 0 0 0");
    effect_.Command(2.0f, "FOG OFF");
    effect_.Command(2.0f, "VIEWPORT 0 0 640 480");
    effect_.Command(2.0f, "CAMERA CAMERA01");
    // After the last case the same resets bring back the first picture exactly, so none of the odd
    // numbers stayed behind in the scene.
    EXPECT_TRUE(Frame(2.0f) == reference) << "the scene draws as before";
}

TEST_F(SceneEffectTest, AViewportMorphFollowsItsCurveAndEndsOnTime) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Start(0.0f);
    // The morph runs from the full 640 x 480 screen to its top-right quarter in two seconds.
    effect_.Command(10.0f, "VIEWPORTMORPH 320 0 320 240 2");
    EXPECT_TRUE(effect_.morphActive);
    EXPECT_TRUE(effect_.morphForward);
    // The share follows an S-curve, 1 / (1 + exp(-u)), where u = 3 * elapsed - 0.45 fits all three
    // points tested during this morph. It doesn't begin at 0: exp(0.45) is 1.568, so the first
    // frame is already 0.389 of the way, at x = 124.6.
    const float atStart = 1.0f / (1.0f + std::exp(0.45f));
    const struct {
        float time;
        float share;
        bool active;
    } cases[] = {{10.0f, atStart, true}, {10.15f, 0.5f, true}, {11.5f, 1.0f / (1.0f + std::exp(-4.05f)), true},
                 {12.0f, 1.0f, false}, {13.0f, 1.0f, false}};
    // At 11.5 s the curve gives 0.983, so x is about 314.5. It never reaches 1 by itself, so the
    // end of the duration sets the exact target and switches the morph off.
    for (const auto& c : cases) {
        Frame(c.time);
        const Scene& scene = effect_.GetScene();
        EXPECT_NEAR(scene.x, 320.0f * c.share, 0.01f) << c.time;
        EXPECT_NEAR(scene.w, 640.0f - 320.0f * c.share, 0.01f) << c.time;
        EXPECT_NEAR(scene.h, 480.0f - 240.0f * c.share, 0.01f) << c.time;
        EXPECT_EQ(effect_.morphActive, c.active) << c.time;
    }
    // The next morph starts from where the last one was headed.
    effect_.Command(20.0f, "VIEWPORTMORPH 0 0 640 480 0");
    // The start is taken from the last target, not from the rectangle last drawn.
    EXPECT_EQ(effect_.viewportFrom.x, 320.0f);
    Frame(20.0f);
    // No time has passed and the duration is 0, so the share can't come from a division; the
    // target applies at once.
    EXPECT_EQ(effect_.GetScene().w, 640.0f) << "a morph of no duration jumps to its end";
    // Drawn at its end: the scene in the top-right quarter.
    effect_.Command(30.0f, "VIEWPORTMORPH 320 0 320 240 2");
    const auto frame = Frame(32.0f);
    EXPECT_EQ(At(frame, 320 + kLeftX / 2, kCentreY / 2), kRed);
    EXPECT_EQ(At(frame, kLeftX / 2, kCentreY / 2), kBlack);
}

TEST_F(SceneEffectTest, CommandsSetTheScene) {
    // Cameras 0 and 2 share a name on purpose, to show which of them CAMERA picks.
    WriteScene(TwoQuads("1.0 0.0 0.0", CameraText("9", "Camera01") + CameraText("10", "Cam2", 90.0f) +
                                           CameraText("11", "Camera01")));
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    // Taken after the load and used throughout: commands change this same scene object.
    Scene& scene = effect_.GetScene();
    EXPECT_EQ(scene.currentCamera, 0);
    effect_.Command(0.0f, "CAMERA CAM2");
    EXPECT_EQ(scene.currentCamera, 1) << "names compare without case";
    effect_.Command(0.0f, "CAMERA NOBODY");
    EXPECT_EQ(scene.currentCamera, 1) << "an unknown name keeps the camera";
    effect_.Command(0.0f, "CAMERA CAMERA01");
    EXPECT_EQ(scene.currentCamera, 2) << "the last match wins";

    effect_.Command(0.0f, "FOG ON 0.2 0.9 1 0 0");
    EXPECT_TRUE(scene.fogEnabled);
    EXPECT_EQ(scene.fogStart, 0.2f);
    EXPECT_EQ(scene.fogEnd, 0.9f);
    // The three shares from 0 to 1 become a byte each, with the top byte left at 0.
    EXPECT_EQ(scene.fogColor, 0x00FF0000u);
    effect_.Command(0.0f, "FOG OFF");
    EXPECT_FALSE(scene.fogEnabled);
    // Fog goes on again first, so the bare FOG that follows has something to turn off.
    effect_.Command(0.0f, "FOG ON 0 1 0.5 0.5 0.5");
    effect_.Command(0.0f, "FOG");
    EXPECT_FALSE(scene.fogEnabled) << "any other second word turns it off";

    effect_.Command(10.0f, "NOISE 5 0 0.5 2");
    EXPECT_EQ(scene.noiseAmplitude[0], 5.0f);
    EXPECT_EQ(scene.noiseAmplitude[1], 0.0f);
    EXPECT_EQ(scene.noiseAmplitude[2], 0.5f);
    EXPECT_EQ(scene.noiseStart, 10.0f) << "the command's time";
    EXPECT_EQ(scene.noiseDuration, 2.0f);

    effect_.Command(0.0f, "SETTIME 3.5");
    EXPECT_EQ(scene.timeOffset, 3.5f);
    effect_.Command(0.0f, "SETTIME");
    EXPECT_EQ(scene.timeOffset, 0.0f) << "a missing number counts as 0";

    effect_.Command(0.0f, "LAYER 7");
    EXPECT_EQ(effect_.layer, 7);
    // Unknown words, an empty command and a lower-case hide are accepted with 0 and change
    // nothing. Command words must match in case, unlike camera names.
    for (const char* ignored : {"LOAD X.TXT", "FORWARD", "SPIN 3", "", "hide"}) {
        EXPECT_EQ(effect_.Command(0.0f, ignored), 0) << ignored;
        EXPECT_TRUE(effect_.visible) << ignored;
    }
    EXPECT_EQ(effect_.layer, 7);
}

TEST_F(SceneEffectTest, LoadResetsTheSceneButNotTheEffectsState) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Command(0.0f, "FOG ON 0.2 0.9 1 0 0");
    effect_.Command(0.0f, "SETTIME 2");
    effect_.Command(0.0f, "VIEWPORT 0 0 320 240");
    effect_.Command(0.0f, "HIDE");
    // Loading again clears the fog with the rest of the scene's settings. The time offset survives
    // although it is kept in the scene, and so do the viewport and visibility, which belong to the
    // effect: a script may set these before a load.
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_FALSE(effect_.GetScene().fogEnabled);
    EXPECT_EQ(effect_.GetScene().timeOffset, 2.0f);
    EXPECT_EQ(effect_.viewportTo.w, 320.0f);
    EXPECT_FALSE(effect_.visible);
}

TEST_F(SceneEffectTest, StartSetsTheAnimationClock) {
    WriteScene(TwoQuads());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_EQ(effect_.Start(12.5f), 0);
    // The start is stored as the absolute time given to Start; animation time counts from there.
    EXPECT_EQ(effect_.GetScene().startTime, 12.5f);
    EXPECT_EQ(effect_.Stop(), 0);
    EXPECT_EQ(effect_.Reset(), 0);
}

TEST_F(SceneEffectTest, HelpTables) {
    const HelpEntry* table = nullptr;
    ASSERT_EQ(effect_.GetLoadHelp(&table), 1);
    EXPECT_STREQ(table[0].syntax, "filename.txt");
    EXPECT_STREQ(table[0].description,
                 "loads scene with name filename. It will search for the filename.3px\r\n in data/scenesbin/.\r\n"
                 "If it doesnt find it there, it will search\r\nfor filename.txt in data/scenes/");
    ASSERT_EQ(effect_.GetCommandHelp(&table), 9);
    // The whole table is compared in order, so a new, renamed or moved command has to be entered
    // here and in the counts of 9 as well.
    const HelpEntry expected[] = {
        {"SHOW", "shows the scene. by default the scene is showed"},
        {"HIDE", "hides the scene"},
        {"SETTIME time", "sets an offset in the animation time"},
        {"CAMERA cameraname", "sets cameraname as the current camera"},
        {"FOG ON startfog endfog r g b", "sets linear fog from startfog to endfog (range is 0..1)"},
        {"FOG OFF", "turns fog off"},
        {"VIEWPORT x y w h", "sets viewport, coords are assumed to be from 0 to 640 and 0 to 480"},
        {"VIEWPORT x y w h time", "morphs viewport. coords are assumed to be from 0 to 640 and 0 to 480"},
        {"NOISE x y z time", "camera will have noise and fade out in time"},
    };
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(table[i].syntax, expected[i].syntax) << i;
        EXPECT_STREQ(table[i].description, expected[i].description) << i;
    }
    // A caller that only wants the number of entries may pass null instead of a place for the
    // table.
    EXPECT_EQ(effect_.GetCommandHelp(nullptr), 9);
}

TEST(SceneInstances, ThirtyTwoInstancesBetweenTheMusicAndTheImages) {
    LinkEffectInstances();
    for (int i = 0; i < 32; ++i) {
        char name[16];
        snprintf(name, sizeof name, "ESCENA_%02d", i);
        Effect* e = EffectRegistry::Program().Find(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_NE(dynamic_cast<SceneEffect*>(e), nullptr) << name;
    }
    EXPECT_EQ(EffectRegistry::Program().Find("ESCENA_32"), nullptr);
    // Names in the registry are matched with their case, unlike scene files and cameras.
    EXPECT_EQ(EffectRegistry::Program().Find("escena_00"), nullptr);
    // Newest first: the images, then the scenes from 31 down to 0, then the music tracks.
    std::vector<std::string> order;
    for (const Effect* e = EffectRegistry::Program().First(); e; e = e->next) order.emplace_back(e->name);
    // Gives a name's place in the list; a name that isn't there gives the list's length.
    const auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    // The list runs newest first, so the neighbours fix the order of registration: music, scenes,
    // images. The 32 scenes have to be adjacent, which puts ESCENA_00 exactly 31 places after
    // ESCENA_31.
    EXPECT_EQ(at("ESCENA_31"), at("IMAGE_00") + 1);
    EXPECT_EQ(at("ESCENA_00"), at("ESCENA_31") + 31);
    EXPECT_EQ(at("MP304"), at("ESCENA_00") + 1);
}

}  // namespace
