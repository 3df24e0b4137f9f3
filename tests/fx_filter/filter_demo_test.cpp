// The filter inside the program: small demos rendered with the frame command, read back with
// ImageMagick. The background colour clears the frame and the colour fade covers it, with and
// without render targets.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/demo_fixture.h"

namespace {

// The colour at (x, y) of a PNG as RRGGBB.
std::string PixelOf(const std::string& png, int x, int y) {
    const RunResult r = RunCommand("convert " + png + " -alpha off -format '%[hex:p{" + std::to_string(x) + "," +
                                   std::to_string(y) + "}]' info:");
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output.substr(0, 6);
}

std::string Frame(const TestDemo& demo, const char* time) {
    const std::string png = demo.Path() + "/out.png";
    const RunResult r = RunCommand(TessalyBinary() + " frame --time " + time + " --size 64x48 --out " + png + " " +
                                   demo.Path());
    EXPECT_EQ(r.status, 0) << r.output;
    return png;
}

TEST(FilterInTheProgram, BackgroundIsBlackUntilTheScriptSetsIt) {
    TestDemo plain("SYNCTIME 100\r\n");
    EXPECT_EQ(PixelOf(Frame(plain, "1"), 32, 24), "000000");
    for (const char* load : {"NORENDERTARGET", "RENDERTARGET"}) {
        TestDemo demo(std::string("FXLOAD FILTER ") + load +
                      "\r\nFXCOMMAND FILTER BACKGROUND 1 0.5 0\r\nFXCOMMAND FILTER BLUR FADEOUT 100 0\r\n"
                      "SYNCTIME 100\r\n");
        EXPECT_EQ(PixelOf(Frame(demo, "1"), 32, 24), "FF7F00") << load;
    }
}

TEST(FilterInTheProgram, ColourFadeCoversTheFrame) {
    for (const char* load : {"NORENDERTARGET", "RENDERTARGET"}) {
        TestDemo demo(std::string("FXLOAD FILTER ") + load +
                      "\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\nSYNCTIME 2\r\nFXCOMMAND FILTER FADEOUT 2 0 0 0\r\n"
                      "SYNCTIME 100\r\n");
        EXPECT_EQ(PixelOf(Frame(demo, "1"), 5, 5), "FFFFFF") << load;
        EXPECT_EQ(PixelOf(Frame(demo, "3"), 5, 5), "808080") << load;
        EXPECT_EQ(PixelOf(Frame(demo, "5"), 5, 5), "FFFFFF") << load << ": the fade is over";
    }
}

// A frame at a time catches the time line up without drawing the frames between: a fade in that
// ended before a fade out began must not turn the fade out round.
TEST(FilterInTheProgram, AFadeOutAfterAnEndedFadeInFadesOutInAFrameAtATime) {
    TestDemo demo("FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\n"
                  "FXCOMMAND FILTER FADEIN 1 0 0 0\r\nSYNCTIME 2\r\nFXCOMMAND FILTER FADEOUT 2 0 0 0\r\n"
                  "SYNCTIME 100\r\n");
    EXPECT_EQ(PixelOf(Frame(demo, "1.5"), 5, 5), "FFFFFF") << "between the fades";
    EXPECT_EQ(PixelOf(Frame(demo, "3.5"), 5, 5), "404040") << "three quarters into the fade out";
}

// Captures without blur, put back on a target less than half the frame texture's size: the sharp
// copy reads the texture's lower levels, which must hold this frame.
struct SmallTargetCase {
    const char* name;
    const char* command;
};

class SmallTargetCopyTest : public testing::TestWithParam<SmallTargetCase> {};

TEST_P(SmallTargetCopyTest, ShowsTheCapturedFrame) {
    TestDemo demo(std::string("FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 0 1 0\r\nFXCOMMAND FILTER ") +
                  GetParam().command + "\r\nSYNCTIME 100\r\n");
    const std::string png = Frame(demo, "1");
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{32, 24}, std::pair{61, 45}}) {
        EXPECT_EQ(PixelOf(png, x, y), "00FF00") << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, SmallTargetCopyTest,
                         testing::Values(SmallTargetCase{"Transition", "TRANSITION"},
                                         SmallTargetCase{"CrossfadeOnly", "CROSSFADE 1 1 1 0 0"},
                                         SmallTargetCase{"MotionBlurOnly", "MOTIONBLUR FADEIN 1 1 0 0"}),
                         [](const testing::TestParamInfo<SmallTargetCase>& info) { return std::string(info.param.name); });

}  // namespace
