// A text played by the tessaly binary: the texts file read at start-up, a font and a stage
// preloaded, the text wired by the script after the preload, drawn in its colours, and the
// preload's warm-up render reporting nothing; a text that lacks something says so once, without
// --trace.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "text_fixture.h"

namespace {

using namespace texttest;

// The frame's pixels as 0xRRGGBB, decoded by ImageMagick.
std::vector<uint32_t> DecodePng(const std::string& png) {
    const std::string raw = png + ".rgb";
    EXPECT_EQ(RunCommand("convert " + png + " -depth 8 rgb:" + raw).status, 0);
    const std::string bytes = scenetest::ReadBytes(raw.c_str());
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        pixels.push_back((static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16) |
                         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8) |
                         static_cast<uint8_t>(bytes[i + 2]));
    }
    return pixels;
}

TEST(TextDemo, ATextWiredAfterThePreloadIsDrawnWithoutComplaint) {
    TestDemo demo(
        "FXLOAD ESCENA_00 STAGE.TXT\r\nFXLOAD FONT_00 FONT.TXT\r\nFXLOAD TEXT_00\r\n"
        "FXCOMMAND TEXT_00 SETFONT FONT_00\r\nFXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANEL\r\n"
        "FXCOMMAND TEXT_00 SETTEXT HELLO THERE\r\nFXCOMMAND TEXT_00 FADEIN 0\r\nFXSTART TEXT_00\r\nSYNCTIME 10\r\n");
    demo.Write("data/scenes/stage.txt", StageText());
    demo.Write("data/scenes/font.txt", FontText());
    demo.Write("data/texts/text.txt",
               Tag("TEXT", Tag("ID", "\"HELLO THERE\"") + Tag("DATA", "\"A\"" + Tag("COLOR", "1.0 0.0 0.0") + "\"b\"")));
    const std::string png = demo.Path() + "/text.png";
    const RunResult r = RunCommand(TessalyBinary() + " frame --trace --time 1 --out " + png + " " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("no existe"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no tiene"), std::string::npos) << r.output;
    const std::vector<uint32_t> frame = DecodePng(png);
    ASSERT_EQ(frame.size(), 640u * 480u);
    const auto at = [&](float x, float z) { return frame[static_cast<size_t>(ScreenY(z)) * 640 + ScreenX(x)]; };
    EXPECT_EQ(at(0.5f, 0.5f), kWhite) << "A";
    EXPECT_EQ(at(2.5f, 0.5f), kRed) << "b, after the colour";
    EXPECT_EQ(at(1.25f, 0.5f), kBlack);
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(TextDemo, TheCheckOfATextWiredAfterThePreloadSaysNothingOfIt) {
    TestDemo demo(
        "FXLOAD ESCENA_00 STAGE.TXT\r\nFXLOAD FONT_00 FONT.TXT\r\nFXLOAD TEXT_00\r\nSYNCTIME 5\r\n"
        "FXCOMMAND TEXT_00 SETFONT FONT_00\r\nFXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANEL\r\n"
        "FXCOMMAND TEXT_00 SETTEXT HELLO\r\nFXCOMMAND TEXT_00 FADEIN 0\r\nFXSTART TEXT_00\r\nSYNCTIME 10\r\n");
    demo.Write("data/scenes/stage.txt", StageText());
    demo.Write("data/scenes/font.txt", FontText());
    demo.Write("data/texts/text.txt", Tag("TEXT", Tag("ID", "\"HELLO\"") + Tag("DATA", "\"A\"")));
    const RunResult check = RunCommand(TessalyBinary() + " check " + demo.Path());
    ASSERT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("TEXT_00"), std::string::npos) << check.output;
}

// Start-up runs the time line to -1 and to 0, and render and bench run it again to --from:
// the text started at 0 without its text says so once in all, without --trace.
TEST(TextDemo, ATextWithoutItsTextSaysSoOnceOverTheCatchUpsAndFrames) {
    TestDemo demo(
        "FXLOAD ESCENA_00 STAGE.TXT\r\nFXLOAD FONT_00 FONT.TXT\r\nFXLOAD TEXT_00\r\n"
        "FXCOMMAND TEXT_00 SETFONT FONT_00\r\nFXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANEL\r\n"
        "FXSTART TEXT_00\r\nSYNCTIME 10\r\n");
    demo.Write("data/scenes/stage.txt", StageText());
    demo.Write("data/scenes/font.txt", FontText());
    demo.Write("data/texts/text.txt", Tag("TEXT", Tag("ID", "\"HELLO\"") + Tag("DATA", "\"A\"")));
    for (const std::string& command :
         {std::string("check"), std::string("bench --to 1 --size 64x48"),
          "render --to 1 --size 64x48 --out " + demo.Path() + "/frames", std::string("frame --time 1 --out ") +
                                                                             demo.Path() + "/one.png"}) {
        const RunResult r = RunCommand(TessalyBinary() + " " + command + " " + demo.Path());
        // The check reports the problem, with the line of the FXSTART, and fails.
        const bool check = command == "check";
        ASSERT_EQ(r.status, check ? 1 : 0) << command << "\n" << r.output;
        EXPECT_EQ(Occurrences(r.output, check ? "data/script.txt:6: TEXT_00 no tiene asignado ningun texto"
                                              : "ERROR: TEXT_00 no tiene asignado ningun texto\n"),
                  1)
            << command << "\n" << r.output;
    }
}

}  // namespace
