// The bundled sample demo's text part, drawn by the tessaly binary on the reference device from
// a fresh copy of demos/sample (no scene caches): the demo passes its check, the 3D text stands
// in its colour runs above the voxel gem, and the "VOXEL" showcase lays its slice of white cubes
// where its turning disc is at that time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/demo_fixture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Rgb {
    int r, g, b;
};

using Frame = std::vector<Rgb>;

class SampleDemoTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/tessaly_sample_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/sample";
        std::filesystem::copy(std::string(TESSALY_SOURCE) + "/demos/sample", dir_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(dir_ + "/data/scenesbin");  // caches are built from the texts
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(std::filesystem::path(dir_).parent_path()); }

    static Frame DrawFrame(const char* time) {
        const std::string png = dir_ + "/../frame_" + time + ".png";
        const RunResult run = RunCommand(TessalyBinary() + " frame --time " + time + " --out " + png + " " + dir_);
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string raw = png + ".rgb";
        EXPECT_EQ(RunCommand("convert " + png + " -depth 8 rgb:" + raw).status, 0);
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Frame frame;
        if (bytes.size() != static_cast<size_t>(kWidth) * kHeight * 3) return frame;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            frame.push_back({static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(bytes[i + 1]),
                             static_cast<uint8_t>(bytes[i + 2])});
        }
        return frame;
    }

    static std::string dir_;
};

std::string SampleDemoTest::dir_;

int Count(const Frame& frame, int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& match) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += match(frame[static_cast<size_t>(y) * kWidth + x]) ? 1 : 0;
    }
    return n;
}

bool White(const Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 240; }
bool Yellow(const Rgb& c) { return c.r >= 200 && c.g >= 160 && c.b <= 110; }   // COLOR 1.0 0.85 0.2
bool Green(const Rgb& c) { return c.g >= 200 && c.r <= 170 && c.b <= 200; }    // COLOR 0.4 1.0 0.6
bool GemGreen(const Rgb& c) { return c.g > c.r + 60 && c.g > c.b + 30; }       // the gem's cubes

TEST_F(SampleDemoTest, TheDemoPassesItsCheck) {
    const RunResult run = RunCommand(TessalyBinary() + " check " + dir_);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("start-up and preload passed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

// Regions of the 640x480 frame: the first line of the text (white), the second line's two colour
// runs ("3D text " yellow, "& voxels" green), and the gem below the ribbon.
struct Region {
    const char* name;
    int x0, y0, x1, y1;
    bool (*match)(const Rgb&);
    int atLeast;   // pixels at 44 s, when the text is fully in
};

TEST_F(SampleDemoTest, TheTextStandsInItsColourRunsAboveTheVoxelGem) {
    const Frame before = DrawFrame("39");
    const Frame in = DrawFrame("44");
    ASSERT_EQ(before.size(), static_cast<size_t>(kWidth) * kHeight);
    ASSERT_EQ(in.size(), static_cast<size_t>(kWidth) * kHeight);
    const Region regions[] = {
        {"first line, white", 60, 90, 620, 145, White, 3000},
        {"second line, yellow run", 60, 140, 300, 190, Yellow, 1000},
        {"second line, green run", 300, 140, 600, 190, Green, 1000},
        {"voxel gem", 220, 230, 420, 420, GemGreen, 8000},
    };
    for (const Region& r : regions) {
        EXPECT_GE(Count(in, r.x0, r.y0, r.x1, r.y1, r.match), r.atLeast) << r.name;
        // Before the part the text and the gem are nowhere.
        EXPECT_LT(Count(before, r.x0, r.y0, r.x1, r.y1, r.match), r.atLeast / 10) << r.name << " before the part";
    }
    // The text stays in the upper half: nothing of its colours below the ribbon.
    EXPECT_EQ(Count(in, 0, 240, kWidth, kHeight, Yellow), 0);
    EXPECT_EQ(Count(in, 0, 240, kWidth, kHeight, White), 0);
}

TEST_F(SampleDemoTest, TheVoxelShowcaseLaysItsSliceWhereTheDiscHasTurned) {
    // The slice is the triangle from the centre to the rim points at the angles t and t + 1.705
    // on a disc of radius 10 at z = 10, seen with a 90 degree field of view: 32 pixels a cell,
    // the centre of the screen on the axis; its far edge crosses the middle angle 6.58 cells out.
    constexpr double kTime = 46.0;
    const Frame frame = DrawFrame("46");
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth) * kHeight);
    const auto at = [&](double angle, double cells) {
        const int x = static_cast<int>(320.0 + 32.0 * cells * std::cos(angle));
        const int y = static_cast<int>(240.0 - 32.0 * cells * std::sin(angle));
        return frame[static_cast<size_t>(y) * kWidth + x];
    };
    const double middle = kTime + 1.705 / 2;
    for (const double cells : {2.5, 4.0, 5.5}) {
        EXPECT_TRUE(White(at(middle, cells))) << cells << " cells along the slice";
        EXPECT_FALSE(White(at(middle + M_PI, cells))) << cells << " cells opposite the slice";
    }
    EXPECT_GE(Count(frame, 0, 0, kWidth, kHeight, White), 20000);
}

}  // namespace
