// The 640x480 screen on surfaces of other shapes: the largest centred 4:3 box, black bars the
// rest, through every pass of the filter; --stretch fills the frame; a window's new size gives
// the next frame that size.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "app/commands/offline_run.h"
#include "app/control/demo_control.h"
#include "app/demo_fixture.h"
#include "app/shell/play_options.h"
#include "fx/effect_instances.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"

namespace {

// ImageMagick's answer to a format string over a region of a PNG ("WxH+X+Y").
std::string Measure(const std::string& png, const std::string& region, const std::string& format) {
    const RunResult r = RunCommand("convert " + png + " -alpha off -crop " + region + " +repage -format '" + format +
                                   "' info:");
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

double Brightest(const std::string& png, const std::string& region) {
    return atof(Measure(png, region, "%[fx:maxima]").c_str());
}
double Darkest(const std::string& png, const std::string& region) {
    return atof(Measure(png, region, "%[fx:minima]").c_str());
}

std::string Frame(const std::string& demo, const std::string& time, const std::string& size,
                  const std::string& extra = "") {
    const std::string png = demo + "/frame_" + size + extra.substr(extra.empty() ? 0 : 2) + "_" + time + ".png";
    const RunResult r =
        RunCommand(TessalyBinary() + " frame --time " + time + " --size " + size + " " + extra + " --out " + png + " " + demo);
    EXPECT_EQ(r.status, 0) << r.output;
    return png;
}

// The sample demo on a wide or a tall surface is its 4:3 frame between two black bars, to the
// byte: the same picture, not a stretched one nor one moved by the bars' width; antialiased too.
TEST(ScreenBox, AFrameWithBarsIsTheFourThirdsFrameBetweenThem) {
    const TestDemo demo("");
    ASSERT_EQ(RunCommand("cp -r '" TESSALY_SOURCE_DIR "/demos/sample/.' '" + demo.Path() + "'").status, 0);
    const struct {
        const char* time;
        const char* size;
        const char* box;
        const char* where;  // the box on the larger frame
        const char* bars[2];
        const char* extra;
    } cases[] = {
        {"12", "1920x1080", "1440x1080", "1440x1080+240+0", {"240x1080+0+0", "240x1080+1680+0"}, ""},
        {"30", "1920x1080", "1440x1080", "1440x1080+240+0", {"240x1080+0+0", "240x1080+1680+0"}, ""},
        {"46", "1920x1080", "1440x1080", "1440x1080+240+0", {"240x1080+0+0", "240x1080+1680+0"}, ""},
        {"30", "640x700", "640x480", "640x480+0+110", {"640x110+0+0", "640x110+0+590"}, ""},
        {"30", "960x480", "640x480", "640x480+160+0", {"160x480+0+0", "160x480+800+0"}, "--antialias"},
    };
    for (const auto& c : cases) {
        const std::string framed = Frame(demo.Path(), c.time, c.size, c.extra);
        const std::string box = Frame(demo.Path(), c.time, c.box, c.extra);
        const std::string middle = demo.Path() + "/middle.png";
        ASSERT_EQ(RunCommand("convert " + framed + " -crop " + c.where + " +repage " + middle).status, 0);
        const RunResult differing = RunCommand("compare -metric AE " + middle + " " + box + " null: 2>&1");
        EXPECT_EQ(differing.output.substr(0, 1), "0") << c.size << " " << c.extra << " at " << c.time
                                                      << " s: pixels that differ: " << differing.output;
        EXPECT_EQ(atoi(differing.output.c_str()), 0) << differing.output;
        for (const char* bar : c.bars) {
            EXPECT_EQ(Brightest(framed, bar), 0.0) << c.size << " at " << c.time << " s: bar " << bar;
        }
    }
}

struct PassCase {
    const char* name;
    const char* commands;  // after the white background
};

class BarsThroughPassesTest : public testing::TestWithParam<PassCase> {};

// Whatever the filter does to the screen, the bars of a wide and of a tall frame stay black and
// the box keeps the (white) screen to its edges.
TEST_P(BarsThroughPassesTest, KeepTheBarsBlack) {
    const TestDemo demo(std::string("FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\n") +
                        GetParam().commands + "SYNCTIME 100\r\n");
    const struct {
        const char* size;
        const char* bars[2];
        const char* corner;  // the box's top-left pixel
    } shapes[] = {
        {"192x108", {"24x108+0+0", "24x108+168+0"}, "1x1+24+0"},
        {"108x192", {"108x55+0+0", "108x56+0+136"}, "1x1+0+55"},
    };
    for (const auto& shape : shapes) {
        const std::string png = Frame(demo.Path(), "1", shape.size);
        for (const char* bar : shape.bars) EXPECT_EQ(Brightest(png, bar), 0.0) << shape.size << " bar " << bar;
        EXPECT_GT(Darkest(png, shape.corner), 0.3) << shape.size << ": the box's corner";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, BarsThroughPassesTest,
    testing::Values(PassCase{"Copy", "FXCOMMAND FILTER TRANSITION\r\n"},
                    PassCase{"Blur", "FXCOMMAND FILTER BLUR FADEIN 1 0.8\r\n"},
                    PassCase{"Underwater", "FXCOMMAND FILTER UNDERWATER FADEIN 1 3 4\r\n"},
                    PassCase{"Lens", "FXCOMMAND FILTER LENS FADEIN 1 2 3\r\n"},
                    PassCase{"Noise", "FXCOMMAND FILTER NOISE 10\r\n"},
                    PassCase{"Wobble", "FXCOMMAND FILTER WOBBLE\r\n"},
                    PassCase{"MotionBlur", "FXCOMMAND FILTER MOTIONBLUR FADEIN 1 1 0 7\r\n"},
                    PassCase{"Crossfade", "FXCOMMAND FILTER CROSSFADE 1 0 1 0 7\r\n"},
                    PassCase{"ColourFade", "FXCOMMAND FILTER FADEOUT 2 1 0 0\r\n"}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST(ScreenBox, StretchFillsTheWholeFrame) {
    const TestDemo demo("FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\n"
                        "FXCOMMAND FILTER TRANSITION\r\nSYNCTIME 100\r\n");
    for (const char* size : {"192x108", "108x192"}) {
        const std::string png = Frame(demo.Path(), "1", size, "--stretch");
        EXPECT_GT(Darkest(png, std::string(size) + "+0+0"), 0.9) << size;
    }
}

UINT g_clientWidth = 640;
UINT g_clientHeight = 480;
bool TestClientSize(HWND, UINT* width, UINT* height) {
    *width = g_clientWidth;
    *height = g_clientHeight;
    return true;
}

// A window that changes size has the device reset to its new size before the next frame, which
// keeps the demo where it was and puts the screen in the new box.
TEST(ScreenBox, AResizedWindowGetsFramesOfItsNewSize) {
    LinkEffectInstances();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const TestDemo demo("FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\n"
                        "FXCOMMAND FILTER TRANSITION\r\nSYNCTIME 100\r\n");
    PlayOptions options;
    options.demoDirectory = demo.Path();
    ASSERT_EQ(OfflineStartUp(options, "test", AudioOutputKind::Null, nullptr), 0);
    ASSERT_EQ(DemoControl::Frame(0.5f), 1);
    EXPECT_EQ(OfflineFrames().Width(), 640);
    g_clientWidth = 800;
    g_clientHeight = 300;
    D3DReference::SetClientSizeQuery(TestClientSize);
    DisplayDevice::ResizeBackBuffer(800, 300);
    ASSERT_EQ(DemoControl::Frame(0.6f), 1);
    const D3DOutput::HeadlessPresenter& frame = OfflineFrames();
    const int width = frame.Width();
    const int height = frame.Height();
    const uint32_t bar = frame.Pixels()[static_cast<size_t>(150) * 800 + 100] & 0xFFFFFFu;
    const uint32_t inside = frame.Pixels()[static_cast<size_t>(150) * 800 + 400] & 0xFFFFFFu;
    const uint32_t edge = frame.Pixels()[static_cast<size_t>(150) * 800 + 200] & 0xFFFFFFu;
    OfflineShutDown();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(bar, 0u) << "the left bar";
    EXPECT_EQ(inside, 0xFFFFFFu) << "the screen";
    EXPECT_EQ(edge, 0xFFFFFFu) << "the box's first column";
}

}  // namespace
