// Every demo in demos/ and the drawing tests' small demos, drawn by the GL device and by the
// reference device with `tessaly compare`: each frame must keep the bound (99 % of pixels within
// 8 levels, mean difference at most 1.5 per channel).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "fx_scene/moving_scene.h"
#include "fx_scene/scene_fixture.h"
#include "fx_text/text_fixture.h"

namespace {

namespace fs = std::filesystem;

// The figures compare prints for a run, or why the run failed.
void ExpectCompareKeepsTheBound(const std::string& name, const std::string& directory, const std::string& options) {
    const std::string out = testing::TempDir() + "tessaly-cross-check-" + name;
    const RunResult r =
        RunCommand(TessalyBinary() + " compare --device gl --out " + out + " " + options + " " + directory);
    if (r.output.find("built without that device") != std::string::npos) {
        GTEST_SKIP() << "this tessaly has no GL device";
    }
    // The per-frame lines and the summary go to the test's log: the figures of every run.
    printf("%s:\n%s", name.c_str(), r.output.c_str());
    EXPECT_EQ(r.status, 0) << name << " (pictures of failing frames in " << out << "):\n" << r.output;
    EXPECT_NE(r.output.find("0 outside the bound"), std::string::npos) << r.output;
}

TEST(DemoCrossCheck, EveryDemoKeepsTheBoundOverItsWholeLength) {
    std::vector<fs::path> demos;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TESSALY_SOURCE_DIR) / "demos")) {
        if (entry.is_directory() && fs::exists(entry.path() / "data" / "script.txt")) demos.push_back(entry.path());
    }
    ASSERT_FALSE(demos.empty());
    for (const fs::path& demo : demos) {
        // The default times: a spread over the script and the start of each of its parts.
        ExpectCompareKeepsTheBound(demo.filename().string(), demo.string(), "");
    }
}

// The small demos the drawing tests play, each at a few times.
struct FixtureCase {
    const char* name;
    const char* script;
    std::function<void(const TestDemo&)> files;
    const char* times;
};

void FlipBookPictures(const TestDemo& demo) {
    demo.WriteTga("data/images/pa.tga", 64, 64, 0xFFFF8000u);
    demo.WriteTga("data/images/pb.tga", 64, 64, 0xFF00A0FFu);
}

void TwoQuads(const TestDemo& demo) {
    demo.Write("data/scenes/test.txt", scenetest::TwoQuads());
    demo.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
}

void QuadsBeforeABackdrop(const TestDemo& demo) {
    demo.Write("data/scenes/test.txt", scenetest::QuadsBeforeABackdrop());
    demo.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
}

void SlidingQuad(const TestDemo& demo) { demo.Write("data/scenes/test.txt", scenetest::SlidingQuad()); }

void TextStage(const TestDemo& demo) {
    using scenetest::Tag;
    demo.Write("data/scenes/stage.txt", texttest::StageText());
    demo.Write("data/scenes/font.txt", texttest::FontText());
    demo.Write("data/texts/text.txt",
               Tag("TEXT", Tag("ID", "\"HELLO THERE\"") + Tag("DATA", "\"A\"" + Tag("COLOR", "1.0 0.0 0.0") + "\"b\"")));
}

void Nothing(const TestDemo&) {}

const FixtureCase kFixtures[] = {
    {.name = "flip_book_under_water",
     .script = "FXLOAD IMAGE_00 2 0.25 pa pb\r\nFXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 0.1 0.2 0.3\r\n"
               "FXCOMMAND FILTER FADEIN 2 1 1 1\r\nFXCOMMAND IMAGE_00 LAYER 0\r\nFXCOMMAND IMAGE_00 POSITIONALL 10 20\r\n"
               "FXSTART IMAGE_00\r\nFXCOMMAND FILTER UNDERWATER FADEIN 1 1.5 0.02\r\nSYNCTIME 3\r\n",
     .files = FlipBookPictures,
     .times = "0.1,0.6,1.2,2.5"},
    {.name = "scene_two_quads",
     .script = "FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXSTART ESCENA_03\r\nSYNCTIME 10\r\n",
     .files = TwoQuads,
     .times = "0.5,1,5"},
    {.name = "scene_viewport",
     .script = "FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXCOMMAND ESCENA_03 VIEWPORT 0 0 320 240\r\n"
               "FXSTART ESCENA_03\r\nSYNCTIME 10\r\n",
     .files = QuadsBeforeABackdrop,
     .times = "1,4"},
    {.name = "scene_sliding",
     .script = "FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXSTART ESCENA_03\r\nSYNCTIME 10\r\n",
     .files = SlidingQuad,
     .times = "0.5,1.7,3.3"},
    {.name = "text",
     .script = "FXLOAD ESCENA_00 STAGE.TXT\r\nFXLOAD FONT_00 FONT.TXT\r\nFXLOAD TEXT_00\r\n"
               "FXCOMMAND TEXT_00 SETFONT FONT_00\r\nFXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANEL\r\n"
               "FXCOMMAND TEXT_00 SETTEXT HELLO THERE\r\nFXCOMMAND TEXT_00 FADEIN 2\r\nFXSTART TEXT_00\r\nSYNCTIME 10\r\n",
     .files = TextStage,
     .times = "0.5,1,3"},
    {.name = "voxel_showcase",
     .script = "FXLOAD VOXEL\r\nFXCOMMAND VOXEL LAYER 2\r\nFXSTART VOXEL\r\nSYNCTIME 10\r\n",
     .files = Nothing,
     .times = "0.5,2,6"},
    {.name = "filter_blur_and_fade",
     .script = "FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 0.5 0\r\nFXCOMMAND FILTER BLUR FADEIN 2 1\r\n"
               "SYNCTIME 2\r\nFXCOMMAND FILTER FADEOUT 2 0 0 0\r\nSYNCTIME 10\r\n",
     .files = Nothing,
     .times = "1,3,5"},
    {.name = "filter_without_targets",
     .script = "FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\nFXCOMMAND FILTER FADEIN 1 0 0 0\r\n"
               "SYNCTIME 2\r\nFXCOMMAND FILTER FADEOUT 2 0 0 0\r\nSYNCTIME 10\r\n",
     .files = Nothing,
     .times = "0.5,1.5,3.5"},
    {.name = "filter_motion_blur",
     .script = "FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 0 1 0\r\nFXCOMMAND FILTER MOTIONBLUR FADEIN 1 1 0 0\r\n"
               "SYNCTIME 10\r\n",
     .files = Nothing,
     .times = "0.5,2"},
};

class FixtureCrossCheckTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureCrossCheckTest, KeepsTheBound) {
    const FixtureCase& c = GetParam();
    TestDemo demo(c.script);
    c.files(demo);
    ExpectCompareKeepsTheBound(c.name, demo.Path(), std::string("--times ") + c.times);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureCrossCheckTest, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

}  // namespace
