// A small scene demo played by the tessaly binary: the first run writes the scene's cache, a
// second run reads it, and both frames are the same picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "moving_scene.h"
#include "scene_fixture.h"

namespace {

// The frame's pixels as 0xRRGGBB, decoded by ImageMagick.
std::vector<uint32_t> DecodePng(const std::string& png, int width, int height) {
    const std::string raw = png + ".rgb";
    // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
    // void.
    EXPECT_EQ(RunCommand("convert " + png + " -depth 8 rgb:" + raw).status, 0);
    const std::string bytes = scenetest::ReadBytes(raw.c_str());
    std::vector<uint32_t> pixels;
    // A raw file of the wrong size yields no pixels, which the caller's check of the pixel count
    // then reports.
    if (bytes.size() != static_cast<size_t>(width) * height * 3) return pixels;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        // The cast to uint8_t has to come first: where char is signed, a byte of 0xFF would
        // otherwise widen to 0xFFFFFFFF and overwrite the other channels.
        pixels.push_back((static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16) |
                         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8) |
                         static_cast<uint8_t>(bytes[i + 2]));
    }
    return pixels;
}

TEST(SceneDemo, TheFrameCommandDrawsTheSceneTheSameInEveryRun) {
    TestDemo demo("FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXSTART ESCENA_03\r\nSYNCTIME 10\r\n");
    demo.Write("data/scenes/test.txt", scenetest::TwoQuads());
    demo.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
    const std::string cache = demo.Path() + "/data/scenesbin/test.3px";
    // If a cache were already there, the first run would read it and never take the path through
    // the text.
    ASSERT_FALSE(std::filesystem::exists(cache));

    std::vector<uint32_t> frames[2];
    // Each pass is a separate process, so the second can learn about the first only through the
    // files in the demo's folder.
    for (int run = 0; run < 2; ++run) {
        const std::string png = demo.Path() + "/run" + std::to_string(run) + ".png";
        const RunResult r = RunCommand(TessalyBinary() + " frame --time 1 --out " + png + " " + demo.Path());
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(std::filesystem::exists(cache)) << "run " << run;
        frames[run] = DecodePng(png, 640, 480);
        ASSERT_EQ(frames[run].size(), 640u * 480u);
    }
    const auto at = [&](int run, int x, int y) { return frames[run][static_cast<size_t>(y) * 640 + x]; };
    // Checking the colours in the first frame is enough, as the comparison below extends them to
    // the second. It also rules out two equally black pictures.
    EXPECT_EQ(at(0, scenetest::kLeftX, scenetest::kCentreY), scenetest::kRed);
    EXPECT_EQ(at(0, scenetest::kRightX, scenetest::kCentreY), scenetest::kBlue);
    EXPECT_EQ(at(0, 320, scenetest::kCentreY), scenetest::kBlack);
    EXPECT_TRUE(frames[0] == frames[1]) << "the run that read the cache drew another picture";
}

// VIEWPORT takes 640x480 coordinates whatever the size drawn: the top-left quarter stays the
// top-left quarter of the screen's 4:3 box at a larger, a smaller and a wider screen, and of the
// whole frame when stretched. The backdrop fills the viewport to its edges; the quads keep their
// places inside it.
TEST(SceneDemo, AViewportIsAPartOfTheVirtualScreenAtEverySize) {
    TestDemo demo(
        "FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXCOMMAND ESCENA_03 VIEWPORT 0 0 320 240\r\n"
        "FXSTART ESCENA_03\r\nSYNCTIME 10\r\n");
    demo.Write("data/scenes/test.txt", scenetest::QuadsBeforeABackdrop());
    demo.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
    const struct {
        int width, height;
        bool stretch;
        int left, top, boxWidth, boxHeight;  // where the 640x480 screen lies
    } sizes[] = {
        {640, 480, false, 0, 0, 640, 480},    {1280, 960, false, 0, 0, 1280, 960}, {320, 240, false, 0, 0, 320, 240},
        {800, 300, false, 200, 0, 400, 300},  {400, 600, false, 0, 150, 400, 300}, {800, 300, true, 0, 0, 800, 300},
    };
    for (const auto& size : sizes) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::string label = name + (size.stretch ? " stretched" : "");
        const std::string png = demo.Path() + "/" + name + ".png";
        const RunResult r = RunCommand(TessalyBinary() + " frame --time 1 --size " + name +
                                       (size.stretch ? " --stretch" : "") + " --out " + png + " " + demo.Path());
        ASSERT_EQ(r.status, 0) << r.output;
        const std::vector<uint32_t> frame = DecodePng(png, size.width, size.height);
        ASSERT_EQ(frame.size(), static_cast<size_t>(size.width) * size.height) << label;
        const double sx = size.boxWidth / 640.0;
        const double sy = size.boxHeight / 480.0;
        const auto pixel = [&](int x, int y) { return frame[static_cast<size_t>(y) * size.width + x]; };
        // A point of the 640x480 screen at this size.
        const auto at = [&](double x, double y) {
            return pixel(size.left + static_cast<int>(x * sx), size.top + static_cast<int>(y * sy));
        };
        const int right = size.left + static_cast<int>(320 * sx);  // first column past the viewport
        const int bottom = size.top + static_cast<int>(240 * sy);  // first row past it
        EXPECT_EQ(at(scenetest::kLeftX / 2.0, scenetest::kCentreY / 2.0), scenetest::kRed) << label;
        EXPECT_EQ(at(scenetest::kRightX / 2.0, scenetest::kCentreY / 2.0), scenetest::kBlue) << label;
        EXPECT_EQ(at(160, 120), scenetest::kGreen) << label << ": between the quads";
        EXPECT_EQ(pixel(size.left, size.top), scenetest::kGreen) << label << ": top-left corner";
        EXPECT_EQ(pixel(right - 1, bottom - 1), scenetest::kGreen) << label << ": last pixel inside";
        EXPECT_EQ(pixel(right, bottom - 1), scenetest::kBlack) << label << ": right of the viewport";
        EXPECT_EQ(pixel(right - 1, bottom), scenetest::kBlack) << label << ": below the viewport";
        EXPECT_EQ(pixel(size.width - 1, size.height - 1), scenetest::kBlack) << label;
        EXPECT_EQ(at(scenetest::kLeftX, scenetest::kCentreY), scenetest::kBlack) << label << ": not drawn full size";
        if (size.left > 0) {
            EXPECT_EQ(pixel(size.left - 1, size.top), scenetest::kBlack) << label << ": the bar";
        }
        if (size.top > 0) {
            EXPECT_EQ(pixel(size.left, size.top - 1), scenetest::kBlack) << label << ": the bar";
        }
    }
}

}  // namespace
