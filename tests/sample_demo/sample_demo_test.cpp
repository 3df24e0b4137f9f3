// The bundled sample demo, drawn by the tessaly binary on the reference device from a fresh copy
// of demos/sample (no scene caches): the demo passes its check, the 3D text stands in its colour
// runs above the voxel gem, the voxel showcase's cubes are shaded face by face, and the imported
// model is drawn lit by its lights.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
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
        tree_.emplace();
        dir_ = tree_->Path("sample");
        std::filesystem::copy(std::string(TESSALY_SOURCE) + "/demos/sample", dir_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(dir_ + "/data/scenesbin");  // caches are built from the texts
    }

    static void TearDownTestSuite() { tree_.reset(); }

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

    static std::optional<TempTree> tree_;
    static std::string dir_;
};

std::optional<TempTree> SampleDemoTest::tree_;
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

// Gold of the showcase ring: its texture factor 1.0 0.7 0.25 times the light, so green and blue
// stay in those proportions of red.
bool Gold(const Rgb& c) {
    return c.r >= 60 && c.g * 10 >= c.r * 6 && c.g * 10 <= c.r * 8 && c.b * 100 >= c.r * 12 && c.b * 100 <= c.r * 38;
}

// Pixels of the frame region matching a colour, counted by brightness (their red) in bands of 16.
std::vector<int> BrightnessBands(const Frame& frame, int x0, int y0, int x1, int y1, bool (*match)(const Rgb&),
                                 int (*level)(const Rgb&)) {
    std::vector<int> bands(16, 0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb& c = frame[static_cast<size_t>(y) * kWidth + x];
            if (match(c)) ++bands[static_cast<size_t>(level(c) / 16)];
        }
    }
    return bands;
}

int BandsWithAtLeast(const std::vector<int>& bands, int pixels) {
    int n = 0;
    for (const int count : bands) n += count >= pixels ? 1 : 0;
    return n;
}

TEST_F(SampleDemoTest, TheVoxelShowcaseShadesItsCubesFaceByFace) {
    // Lit cubes turned three ways (top, front, side) show at least three brightnesses; cubes
    // drawn without light would be one flat colour.
    const Frame frame = DrawFrame("46");
    const Frame before = DrawFrame("44");
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth) * kHeight);
    ASSERT_EQ(before.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_GE(Count(frame, 0, 0, kWidth, kHeight, Gold), 6000);
    EXPECT_LT(Count(before, 0, 0, kWidth, kHeight, Gold), 300) << "the ring shows only from 45 s";
    const auto red = [](const Rgb& c) { return c.r; };
    EXPECT_GE(BandsWithAtLeast(BrightnessBands(frame, 0, 0, kWidth, kHeight, Gold, red), 300), 3);
    // Nothing of the showcase is flat white any more.
    EXPECT_LT(Count(frame, 0, 240, kWidth, kHeight, White), 50);
}

// The heffalump's hide (diffuse 0.54 0.46 0.57) and its ground plate (0.23 0.4 0.26) under the
// model's white and warm lights: their channels keep about those proportions.
bool Hide(const Rgb& c) {
    return c.r >= 40 && c.g * 100 >= c.r * 75 && c.g * 100 <= c.r * 95 && c.b * 100 >= c.r * 95 && c.b * 100 <= c.r * 120;
}
bool Plate(const Rgb& c) {
    return c.g >= 40 && c.g * 10 >= c.r * 15 && c.g * 10 <= c.r * 20 && c.b * 100 >= c.r * 90 && c.b * 100 <= c.r * 135;
}

TEST_F(SampleDemoTest, TheImportedModelIsDrawnLitByItsLights) {
    const Frame frame = DrawFrame("53");
    const Frame before = DrawFrame("47");
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth) * kHeight);
    ASSERT_EQ(before.size(), static_cast<size_t>(kWidth) * kHeight);
    // The model stands in the middle of the screen, under the title.
    constexpr int kX0 = 120, kY0 = 120, kX1 = 520, kY1 = 440;
    EXPECT_GE(Count(frame, kX0, kY0, kX1, kY1, Plate), 15000) << "the ground plate";
    EXPECT_GE(Count(frame, kX0, kY0, kX1, kY1, Hide), 5000) << "the heffalump";
    EXPECT_LT(Count(before, kX0, kY0, kX1, kY1, Plate), 1500) << "nothing of the model before its part";
    EXPECT_LT(Count(before, kX0, kY0, kX1, kY1, Hide), 1500) << "nothing of the model before its part";
    // Lit, its round body goes from light to shade: many brightnesses, not one flat colour.
    const auto red = [](const Rgb& c) { return c.r; };
    EXPECT_GE(BandsWithAtLeast(BrightnessBands(frame, kX0, kY0, kX1, kY1, Hide, red), 100), 4);
}

TEST_F(SampleDemoTest, TheTitleIsCentredOnTheScreen) {
    // At 10 s the title has stopped 120 pixels down, fully faded in; each of its rows has one
    // colour (the generator's gradient over its 72 rows), which tells its letters from the sky.
    const Frame frame = DrawFrame("10");
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth) * kHeight);
    constexpr int kTop = 120, kRows = 72;
    const auto channel = [](double v) { return std::clamp(static_cast<int>(v), 0, 255); };
    int left = kWidth, right = -1;
    for (int y = kTop; y < kTop + kRows; ++y) {
        const double t = static_cast<double>(y - kTop) / kRows;
        const Rgb ink{channel(255 - 60 * t), channel(200 - 120 * t), channel(80 + 150 * t)};
        for (int x = 0; x < kWidth; ++x) {
            const Rgb& c = frame[static_cast<size_t>(y) * kWidth + x];
            if (std::abs(c.r - ink.r) > 3 || std::abs(c.g - ink.g) > 3 || std::abs(c.b - ink.b) > 3) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right + 1) / 2.0, kWidth / 2.0, 2.0) << left << " to " << right;
}

}  // namespace
