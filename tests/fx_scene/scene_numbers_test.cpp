// A scene text whose numbers are written without a '.' draws the frame that the same text with
// them written as floats draws.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "scene_fixture.h"

namespace {

using namespace scenetest;

constexpr char kCache[] = "data/scenesbin/test.3px";
constexpr uint32_t kWhite = 0xFFFFFFu;

// Every occurrence of from in text replaced with to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

struct FrameCase {
    const char* name;
    std::string floatText;  // the scene as written with '.'
    std::vector<std::pair<std::string, std::string>> integers;  // what the integer text writes instead
    uint32_t left;
    uint32_t right;
};

std::string CameraAt(const std::string& position) {
    return Tag("CAMERA", Tag("ID", "9") + Tag("NAME", "\"Camera01\"") + Tag("POSITION", position) +
                             Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") + Tag("NEAR", "1.0") +
                             Tag("FAR", "100.0"));
}

std::vector<FrameCase> FrameCases() {
    const std::string quads = TwoQuads();
    return {
        {"FlatColour", quads, {{"1.0 0.0 0.0</DIFFUSECOLOR>", "1 0 0</DIFFUSECOLOR>"}}, kRed, kBlue},
        {"WhiteFlatColour", TwoQuads("1.0 1.0 1.0"), {{"1.0 1.0 1.0</DIFFUSECOLOR>", "1 1 1</DIFFUSECOLOR>"}},
         kWhite, kBlue},
        {"CameraPosition", quads, {{"<POSITION>0.0 10.0 0.0</POSITION>", "<POSITION>0 10 0</POSITION>"}}, kRed,
         kBlue},
        // Four units to the right: the blue quad is where the red one was.
        {"CameraOffCentre", TwoQuads("1.0 0.0 0.0", CameraAt("4.0 10.0 0.0")),
         {{"<POSITION>4.0 10.0 0.0</POSITION>", "<POSITION>4 10 0</POSITION>"}}, kBlue, kBlack},
        {"Rotations", quads, {{"0.0 0.0 0.0 1.0", "0 0 0 1"}}, kRed, kBlue},
        {"FieldOfViewAndClipping", quads,
         {{"<FOV>60.0</FOV>", "<FOV>60</FOV>"}, {"<NEAR>1.0</NEAR>", "<NEAR>1</NEAR>"},
          {"<FAR>100.0</FAR>", "<FAR>100</FAR>"}},
         kRed, kBlue},
        {"Vertices", quads,
         {{"-3.0 0.0 -1.0 -1.0 0.0 -1.0 -1.0 0.0 1.0 -3.0 0.0 1.0", "-3 0 -1 -1 0 -1 -1 0 1 -3 0 1"},
          {"1.0 0.0 -1.0 3.0 0.0 -1.0 3.0 0.0 1.0 1.0 0.0 1.0", "1 0 -1 3 0 -1 3 0 1 1 0 1"}},
         kRed, kBlue},
    };
}

class SceneNumberFramesTest : public SceneFixture, public testing::WithParamInterface<FrameCase> {
protected:
    // The scene loaded from text as by a fresh run (no cache, no shader left) and drawn at 0 s.
    std::vector<uint32_t> Draw(const std::string& text) {
        NewRun();
        std::remove(kCache);
        WriteScene(text);
        EXPECT_EQ(effect_.Load("TEST.TXT"), 0) << (coretest::Messages().empty() ? "" : coretest::Messages()[0]);
        effect_.Start(0.0f);
        return Frame(0.0f);
    }
};

TEST_P(SceneNumberFramesTest, IntegersDrawTheFrameFloatsDraw) {
    const FrameCase& c = GetParam();
    std::string integerText = c.floatText;
    for (const auto& [from, to] : c.integers) {
        ASSERT_NE(integerText.find(from), std::string::npos) << from;
        integerText = Replaced(integerText, from, to);
    }
    const std::vector<uint32_t> floats = Draw(c.floatText);
    EXPECT_EQ(At(floats, kLeftX, kCentreY), c.left);
    EXPECT_EQ(At(floats, kRightX, kCentreY), c.right);
    const std::vector<uint32_t> integers = Draw(integerText);
    EXPECT_EQ(At(integers, kLeftX, kCentreY), c.left);
    EXPECT_EQ(At(integers, kRightX, kCentreY), c.right);
    EXPECT_TRUE(integers == floats) << "the frames differ";
    EXPECT_TRUE(coretest::Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneNumberFramesTest, testing::ValuesIn(FrameCases()),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
