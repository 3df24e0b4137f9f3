// What render writes: the PNG sequence compressed on worker threads holds exactly the frames
// the frame command draws one at a time, progress in a pipe is plain lines, and the video
// encoder receives the quality and speed asked for.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/demo_fixture.h"

namespace {

// Everything in it depends on the time alone, so a frame drawn after a catch-up to its time
// equals the same frame drawn in sequence (the distortion outlasts the run: once over, it
// switches itself off on the frame that sees it end, which a catch-up sees at another time).
constexpr char kScript[] =
    "FXLOAD IMAGE_00 2 0.25 pa pb\r\n"
    "FXLOAD FILTER RENDERTARGET\r\n"
    "FXCOMMAND FILTER BACKGROUND 0.1 0.2 0.3\r\n"
    "FXCOMMAND FILTER FADEIN 2 1 1 1\r\n"
    "FXCOMMAND IMAGE_00 LAYER 0\r\n"
    "FXCOMMAND IMAGE_00 POSITIONALL 10 20\r\n"
    "FXSTART IMAGE_00\r\n"
    "FXCOMMAND FILTER UNDERWATER FADEIN 5 1.5 0.02\r\n"
    "SYNCTIME 100\r\n";

struct Decoded {
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;
};

Decoded DecodePng(const std::string& path) {
    Decoded out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
    out.width = image.width;
    out.height = image.height;
    return out;
}

class RenderOutputTest : public testing::Test {
protected:
    RenderOutputTest() : demo_(kScript) {
        demo_.WriteTga("data/images/pa.tga", 64, 64, 0xFFFF8000u);
        demo_.WriteTga("data/images/pb.tga", 64, 64, 0xFF00A0FFu);
    }
    RunResult Tessaly(const std::string& arguments) {
        return RunCommand(TessalyBinary() + " " + arguments + " " + demo_.Path());
    }
    TestDemo demo_;
};

TEST_F(RenderOutputTest, PngSequenceHoldsTheFramesInOrderPixelForPixel) {
    const std::string out = demo_.Path() + "/frames";
    const RunResult r = Tessaly("render --to 2 --fps 10 --size 96x72 --out " + out);
    ASSERT_EQ(r.status, 0) << r.output;
    // Frames that differ from their neighbours: the flip-book changes picture every 0.25 s and
    // the fade and the distortion move on every frame.
    for (const int frame : {0, 1, 2, 3, 7, 12, 19}) {
        char name[32];
        snprintf(name, sizeof name, "/frame_%06d.png", frame);
        const std::string single = demo_.Path() + "/single.png";
        char time[16];
        snprintf(time, sizeof time, "%.1f", frame / 10.0);
        const RunResult one = Tessaly(std::string("frame --time ") + time + " --size 96x72 --out " + single);
        ASSERT_EQ(one.status, 0) << one.output;
        const Decoded expected = DecodePng(single);
        const Decoded actual = DecodePng(out + name);
        ASSERT_TRUE(expected.ok && actual.ok) << name;
        EXPECT_EQ(actual.width, 96u);
        EXPECT_EQ(actual.height, 72u);
        EXPECT_TRUE(actual.rgb == expected.rgb) << "frame " << frame << " differs from the frame command's";
    }
    EXPECT_FALSE(std::ifstream(out + "/frame_000020.png").good());
}

TEST_F(RenderOutputTest, ProgressIntoAPipeIsWholeLines) {
    const RunResult r = Tessaly("render --to 1 --fps 20 --size 32x24 --out " + demo_.Path() + "/frames");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find('\r'), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('#'), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("tessaly render: 20 frames to"), std::string::npos) << r.output;
}

TEST_F(RenderOutputTest, AnUnwritableFrameFailsTheRun) {
    const std::string out = demo_.Path() + "/frames";
    std::filesystem::create_directories(out + "/frame_000003.png");  // a directory where a frame goes
    const RunResult r = Tessaly("render --to 1 --fps 10 --size 32x24 --out " + out);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("cannot write frame 3"), std::string::npos) << r.output;
}

struct EncoderCase {
    const char* name;
    const char* options;
    std::vector<const char*> settings;  // in the encoder's settings text inside the stream
};

class EncoderSettingsTest : public RenderOutputTest, public testing::WithParamInterface<EncoderCase> {};

TEST_P(EncoderSettingsTest, ReachTheVideoEncoder) {
    if (RunCommand("command -v ffmpeg").status != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const EncoderCase& c = GetParam();
    const std::string video = demo_.Path() + "/out.mkv";
    const RunResult r = Tessaly(std::string("render --to 0.5 --fps 10 --size 64x48 ") + c.options + " --out " + video);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream file(video, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* setting : c.settings) {
        EXPECT_NE(bytes.find(setting), std::string::npos) << setting;
    }
}

// The presets differ in these settings: ultrafast subme=0 me=dia, veryfast subme=2 me=hex,
// medium subme=7 me=hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderSettingsTest,
    testing::Values(EncoderCase{"Defaults", "", {"crf=18.0", "subme=2 "}},
                    EncoderCase{"Crf", "--crf 30", {"crf=30.0", "subme=2 "}},
                    EncoderCase{"Ultrafast", "--preset ultrafast --crf 12", {"crf=12.0", "subme=0 ", "me=dia"}},
                    EncoderCase{"Medium", "--preset medium", {"crf=18.0", "subme=7 "}}),
    [](const testing::TestParamInfo<EncoderCase>& info) { return std::string(info.param.name); });

TEST_F(RenderOutputTest, RejectsBadEncoderOptions) {
    for (const char* args : {"--crf 52", "--crf -1", "--crf 1.5", "--preset bogus", "--preset 'fast;true'",
                             "--preset"}) {
        const RunResult r = Tessaly(std::string("render --out ") + demo_.Path() + "/x.mkv " + args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.output.find("tessaly render:"), std::string::npos) << args << "\n" << r.output;
    }
}

}  // namespace
