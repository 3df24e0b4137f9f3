// The scene effect's clock and sources on the screen: SETTIME moves an animated scene to another
// moment, and a cache packed in data.dat is read from there without the text being built again.

#include <gtest/gtest.h>

#include <string>

#include "files/file_system.h"
#include "moving_scene.h"

namespace {

using namespace scenetest;

constexpr char kLooseCache[] = "data/scenesbin/test.3px";

class SceneTimeTest : public SceneFixture {
protected:
    // The quad shows where the track puts it at scene time t and nowhere else along its way.
    void ExpectSliderAt(const std::vector<uint32_t>& frame, float t, const std::string& why) {
        const float x = SlideX(t);
        EXPECT_EQ(At(frame, ScreenXOf(x), kCentreY), kRed) << why << ": scene time " << t;
        for (const float other : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f}) {
            if (other < x - 1.5f || other > x + 1.5f) {
                EXPECT_EQ(At(frame, ScreenXOf(other), kCentreY), kBlack) << why << ": nothing at x " << other;
            }
        }
    }
};

TEST_F(SceneTimeTest, SetTimeShiftsTheAnimationThatIsDrawn) {
    WriteScene(SlidingQuad());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Start(10.0f);
    const struct {
        const char* command;
        float demoTime;
        float sceneTime;  // after the start
    } cases[] = {
        {"SETTIME 0", 11.0f, 1.0f},
        {"SETTIME 2", 11.0f, 3.0f},
        {"SETTIME 0.5", 11.0f, 1.5f},
        {"SETTIME -1", 11.0f, 0.0f},
        {"SETTIME -1", 13.5f, 2.5f},
        {"SETTIME 4", 11.0f, 1.0f},  // a whole period of the track later: the same picture
        {"SETTIME", 12.0f, 2.0f},    // no number: no offset
    };
    for (const auto& c : cases) {
        ASSERT_EQ(effect_.Command(c.demoTime, c.command), 0);
        ExpectSliderAt(Frame(c.demoTime), c.sceneTime, c.command);
    }
}

TEST_F(SceneTimeTest, SetTimeSurvivesANewLoad) {
    WriteScene(SlidingQuad());
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Command(0.0f, "SETTIME 2");
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    effect_.Start(0.0f);
    ExpectSliderAt(Frame(0.0f), 2.0f, "loaded again");
}

class ScenePackageTest : public SceneFixture {
protected:
    // Writes the cache from the text, then moves it into data.dat (made by zip) and adds the
    // package, as a demo that ships its caches packed.
    void PackTheCache() {
        ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
        ASSERT_TRUE(FileExists(kLooseCache));
        ASSERT_EQ(system("mkdir -p stage/data/scenesbin && mv data/scenesbin/test.3px stage/data/scenesbin/ && "
                         "cd stage && zip -qr ../data.dat data"),
                  0);
        ASSERT_FALSE(FileExists(kLooseCache));
        NewRun();
        ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
        Traces().clear();
    }
};

TEST_F(ScenePackageTest, ALoadReadsTheCacheFromThePackageAndBuildsNothing) {
    WriteScene(TwoQuads());
    PackTheCache();
    // The text now has three cameras: a scene built from it would show them.
    const std::string threeCameras = CameraText("9", "A") + CameraText("10", "B") + CameraText("11", "C");
    WriteScene(TwoQuads("1.0 0.0 0.0", threeCameras));
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_EQ(effect_.GetScene().cameras.size(), 1u) << "the packed cache is the scene";
    EXPECT_FALSE(FileExists(kLooseCache)) << "no cache was written beside the package";
    effect_.Start(0.0f);
    const auto frame = Frame(0.0f);
    EXPECT_EQ(At(frame, kLeftX, kCentreY), kRed) << "the text's material, made again";
    EXPECT_EQ(At(frame, kRightX, kCentreY), kBlue);
    EXPECT_EQ(At(frame, 320, kCentreY), kBlack);
    EXPECT_TRUE(coretest::Messages().empty());
}

TEST_F(ScenePackageTest, APackedCacheNeedsNoText) {
    WriteScene(TwoQuads());
    PackTheCache();
    ASSERT_EQ(remove("data/scenes/test.txt"), 0);
    ASSERT_EQ(effect_.Load("TEST.TXT"), 0);
    EXPECT_TRUE(HasTrace("Scene text data/scenes/TEST.TXT not found"));
    EXPECT_FALSE(FileExists(kLooseCache));
    effect_.Start(0.0f);
    const auto frame = Frame(0.0f);
    EXPECT_EQ(At(frame, kRightX, kCentreY), kBlue) << "a texture named like its shader";
    EXPECT_EQ(At(frame, 320, kCentreY), kBlack);
}

}  // namespace
