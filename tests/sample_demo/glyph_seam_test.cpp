// The block font's glyphs drawn alone by the tessaly binary under one directional light, head on
// and from steep angles, on the reference device: a glyph's face is one flat plane, so it must
// be lit as one colour with no seam where its blocks meet, and no background shows through it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/demo_fixture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A scene of one glyph of the block font (block_font.py) in a gold flat colour, a camera and a
// directional light, written by the sample demo's own modules.
const char* const kStageWriter = R"(
import sys
sys.path.insert(0, sys.argv[1])
import block_font as b
import sample_scene as s
code, position = ord(sys.argv[2]), tuple(float(v) for v in sys.argv[3:6])
target = (2.5, -0.5, 3.5)
sun = s.camera_rotation((0.0, 0.0, 0.0), (0.5, -0.6, -0.4))
print("<SCENE><SCENEINFO><FRAMERATE>8</FRAMERATE></SCENEINFO>")
print('<MATERIAL><ID>1</ID><NAME>"FONT_GLYPH"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID>'
      '<REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>1.0 0.85 0.2</DIFFUSECOLOR></MATERIAL>')
print(b.glyph_mesh(1, "GLYPH", b.read_designs()[code]))
print(s.camera(2, "CAMERA01", position, target, 40.0))
print(s.light(3, "DIRECTIONAL", (0.0, 0.0, 20.0), (0.8, 0.8, 0.8), s.text_rotation(sun)))
print("</SCENE>")
)";

// A pure blue background, a colour no lit face of the gold glyph takes (faces turned from the
// light are black).
const char* const kScript =
    "FXLOAD FILTER NORENDERTARGET\nFXCOMMAND FILTER BACKGROUND 0 0 1\nFXLOAD ESCENA_00 STAGE.TXT\n"
    "FXCOMMAND ESCENA_00 LAYER 2\nFXSTART ESCENA_00\nSYNCTIME 2\n";

struct SeamCase {
    char glyph;
    float x, y, z;  // camera position; it looks at the glyph's middle
};

struct Rgb {
    uint8_t r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
    bool Ink() const { return !(r == 0 && g == 0 && b == 255); }
};

TEST(GlyphSeamTest, AGlyphsFaceIsLitAsOneColourWithoutSeamsOrGaps) {
    const SeamCase cases[] = {
        {'E', 4.0f, 22.0f, 6.0f},    // head on
        {'E', 14.0f, 18.0f, 11.0f},  // from the right, above
        {'E', -9.0f, 16.0f, -4.0f},  // from the left, below
        {'T', 12.0f, 14.0f, -6.0f},
        {'H', -10.0f, 15.0f, 9.0f},
    };
    const std::string tools = std::string(TESSALY_SOURCE) + "/tools/make_sample_demo";
    for (const SeamCase& c : cases) {
        TestDemo demo(kScript);
        demo.Write("stage.py", kStageWriter);
        const std::string stage = demo.Path() + "/data/scenes/stage.txt";
        demo.Write("data/scenes/stage.txt", "");
        const RunResult made = RunCommand("python3 " + demo.Path() + "/stage.py " + tools + " " + c.glyph + " " +
                                          std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                                          std::to_string(c.z) + " > " + stage);
        ASSERT_EQ(made.status, 0) << made.output;
        const std::string png = demo.Path() + "/frame.png";
        const RunResult run = RunCommand(TessalyBinary() + " frame --time 1 --out " + png + " " + demo.Path());
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_EQ(RunCommand("convert " + png + " -depth 8 rgb:" + png + ".rgb").status, 0);
        std::ifstream in(png + ".rgb", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), static_cast<size_t>(kWidth) * kHeight * 3);
        std::vector<Rgb> frame;
        for (size_t i = 0; i < bytes.size(); i += 3) frame.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});

        // The face is one colour, more than half the glyph at these angles (its sides are the
        // rest); a face whose corners took the sides' normals would be lit in gradients.
        std::map<Rgb, int> counts;
        int inked = 0;
        for (const Rgb& p : frame) {
            if (!p.Ink()) continue;
            ++inked;
            ++counts[p];
        }
        ASSERT_GE(inked, 5000) << c.glyph << " is in view";
        int face = 0;
        for (const auto& [colour, n] : counts) face = std::max(face, n);
        EXPECT_GE(face * 2, inked) << c.glyph << " from " << c.x << " " << c.y << " " << c.z
                                        << ": the face's largest single colour covers " << face << " of " << inked;

        // The left stem of E: in every row of the glyph (but the tips of its outline) its pixels
        // run unbroken from the glyph's left edge, at least a stem's width, with no background
        // showing through where its blocks meet.
        if (c.glyph != 'E') continue;
        const auto ink = [&](int x, int y) { return frame[static_cast<size_t>(y) * kWidth + x].Ink(); };
        int top = -1, bottom = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!ink(x, y)) continue;
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
        ASSERT_GE(top, 0);
        for (int y = top + 4; y <= bottom - 4; ++y) {
            int x = 0;
            while (x < kWidth && !ink(x, y)) ++x;
            const int left = x;
            while (x < kWidth && ink(x, y)) ++x;
            EXPECT_GE(x - left, 10) << "E from " << c.x << " " << c.y << " " << c.z << ", row " << y;
        }
    }
}

}  // namespace
