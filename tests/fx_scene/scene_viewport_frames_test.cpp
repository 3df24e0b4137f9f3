// Frames of the program with a second scene effect drawn in a VIEWPORT: what the first scene
// drew in an earlier frame never stays on screen, and a colour fade covers the whole frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "scene_fixture.h"

namespace {

using scenetest::CameraText;
using scenetest::Quad;
using scenetest::Tag;

// The frame's pixels as 0xRRGGBB, decoded by ImageMagick.
std::vector<uint32_t> DecodePng(const std::string& png) {
    const std::string raw = png + ".rgb";
    EXPECT_EQ(RunCommand("convert " + png + " -depth 8 rgb:" + raw).status, 0);
    const std::string bytes = scenetest::ReadBytes(raw.c_str());
    std::vector<uint32_t> pixels;
    // A full frame is 640 * 480 * 3 = 921600 bytes. Any other size, as after a failed conversion,
    // gives an empty vector, so a partial image is not indexed as if it were whole.
    if (bytes.size() != 640u * 480u * 3u) return pixels;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        // Each byte goes through uint8_t first: a plain char may be signed, and 0xFF would widen
        // to 0xFFFFFFFF and spill into the other channels.
        pixels.push_back((static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16) |
                         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8) |
                         static_cast<uint8_t>(bytes[i + 2]));
    }
    return pixels;
}

// 0xDEADBEEF has bits above the low 24, so no 0xRRGGBB value equals it: with an empty frame a
// colour check fails instead of reading out of range. x and y are not checked and must lie inside
// 640 by 480.
uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels.empty() ? 0xDEADBEEFu : pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
}

// The ID is fixed at 5 and both scenes hand the same "5" to Quad, so the two must change together.
std::string FlatMaterial(const std::string& name, const std::string& rgb) {
    return Tag("MATERIAL", Tag("ID", "5") + Tag("NAME", "\"" + name + "\"") + Tag("DIFFUSETEXTUREID", "-1") +
                               Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", rgb));
}

// A red quad sliding along x at one unit a second: x = -4 at 0 s, 0 at 1 s, 4 at 2 s, so its
// centre is at pixel 209 at 0.5 s and at pixel 431 at 1.5 s.
std::string MovingScene() {
    // Three samples of seven numbers, the first of each being x. At FRAMERATE 1 they are a second
    // apart, so 0.5 s falls midway between -4 and 0, at x = -2, and 1.5 s at x = 2: 111 pixels
    // either side of column 320.
    const std::string samples = "-4.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 0.0 0.0 1.0 4.0 0.0 0.0 0.0 0.0 0.0 1.0";
    return Tag("SCENE", Tag("SCENEINFO", Tag("FRAMERATE", "1")) + FlatMaterial("FLATRED", "1.0 0.0 0.0") +
                            Quad("1", "MOVER", 0.0f, "5") + CameraText("9", "Camera01") +
                            Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "1") +
                                                  Tag("DATA", Tag("SAMPLES", samples))));
}

std::string StillScene() {
    return Tag("SCENE", FlatMaterial("FLATGREEN", "0.0 1.0 0.0") + Quad("1", "STILL", 0.0f, "5") +
                            CameraText("9", "Camera01"));
}

// The moving scene on layer 2, the still one on layer 3 in the top right corner.
const char kTwoScenes[] =
    "FXLOAD ESCENA_00 MOVING.TXT\r\nFXCOMMAND ESCENA_00 LAYER 2\r\n"
    "FXLOAD ESCENA_01 STILL.TXT\r\nFXCOMMAND ESCENA_01 LAYER 3\r\nFXCOMMAND ESCENA_01 VIEWPORT 420 20 200 150\r\n"
    "FXSTART ESCENA_00\r\nFXSTART ESCENA_01\r\n";

void WriteScenes(const TestDemo& demo) {
    demo.Write("data/scenes/moving.txt", MovingScene());
    demo.Write("data/scenes/still.txt", StillScene());
}

TEST(SceneViewportFrames, AMovingObjectLeavesNoTrailOutsideTheViewport) {
    TestDemo demo(std::string(kTwoScenes) + "SYNCTIME 10\r\n");
    WriteScenes(demo);
    const std::string out = demo.Path() + "/frames";
    // At 1 fps from 0.5 the frames fall at 0.5 s and 1.5 s; the next, at 2.5 s, is past --to. Two
    // frames in one run are needed because a trail is what the first leaves in the second.
    const RunResult r =
        RunCommand(TessalyBinary() + " render --from 0.5 --to 1.6 --fps 1 --out " + out + " " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<uint32_t> first = DecodePng(out + "/frame_000000.png");
    const std::vector<uint32_t> second = DecodePng(out + "/frame_000001.png");
    ASSERT_FALSE(first.empty() || second.empty());
    EXPECT_EQ(At(first, scenetest::kLeftX, scenetest::kCentreY), scenetest::kRed) << "the quad at 0.5 s";
    EXPECT_EQ(At(second, scenetest::kRightX, scenetest::kCentreY), scenetest::kRed) << "the quad at 1.5 s";
    EXPECT_EQ(At(second, scenetest::kLeftX, scenetest::kCentreY), scenetest::kBlack) << "where it was at 0.5 s";
    EXPECT_EQ(At(second, 320, scenetest::kCentreY), scenetest::kBlack) << "where it passed between frames";
    EXPECT_EQ(At(second, 100, scenetest::kCentreY), scenetest::kBlack) << "where it was at start-up";
    // VIEWPORT 420 20 200 150 spans x 420 to 620 and y 20 to 170, so its centre is (520, 95).
    EXPECT_EQ(At(second, 520, 95), 0x00FF00u) << "the viewport scene";
}

TEST(SceneViewportFrames, AColourFadeCoversTheViewportAndTheRestAlike) {
    for (const char* load : {"NORENDERTARGET", "RENDERTARGET"}) {
        // The fade of 2 seconds is sent at time 2 and the frame is taken at 3, halfway from white
        // to black: 127.5 rounds to 0x80 in each channel.
        TestDemo demo(std::string("FXLOAD FILTER ") + load + "\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\n" + kTwoScenes +
                      "SYNCTIME 2\r\nFXCOMMAND FILTER FADEOUT 2 0 0 0\r\nSYNCTIME 100\r\n");
        WriteScenes(demo);
        const std::string png = demo.Path() + "/fade.png";
        const RunResult r = RunCommand(TessalyBinary() + " frame --time 3 --out " + png + " " + demo.Path());
        ASSERT_EQ(r.status, 0) << r.output;
        const std::vector<uint32_t> frame = DecodePng(png);
        EXPECT_EQ(At(frame, 5, 5), 0x808080u) << load << ": outside the viewport";
        // This point and the next lie 5 pixels inside opposite corners of the viewport, away from
        // the green quad at its centre, so they show the faded background.
        EXPECT_EQ(At(frame, 425, 25), 0x808080u) << load << ": inside the viewport";
        EXPECT_EQ(At(frame, 615, 165), 0x808080u) << load << ": inside the viewport";
    }
}

}  // namespace
