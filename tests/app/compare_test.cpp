// The compare command end to end on a small demo: one line per frame and a summary, the exit
// status, and its options.

#include <gtest/gtest.h>

#include <string>

#include "app/demo_fixture.h"

namespace {

// The two SYNCTIME values feed the default-times test below: 9 is the end of the script and 1 is
// the only boundary before it, so changing either changes the frame count and the 1.500 s row
// expected there.
constexpr char kScript[] =
    "FXLOAD IMAGE_00 2 0.25 pa pb\r\nFXCOMMAND IMAGE_00 LAYER 0\r\nFXSTART IMAGE_00\r\nSYNCTIME 1\r\n"
    "FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BLUR FADEIN 1 1\r\nSYNCTIME 9\r\n";

class CompareTest : public testing::Test {
protected:
    CompareTest() : demo_(kScript) {
        // The two pictures carry the names that the script's first FXLOAD asks for, and they must
        // exist before a test runs the command.
        demo_.WriteTga("data/images/pa.tga", 64, 64, 0xFFFF8000u);
        demo_.WriteTga("data/images/pb.tga", 64, 64, 0xFF00A0FFu);
    }
    // The output goes to a directory inside the temporary demo, so it is removed together with it.
    // The demo directory comes last, after the options.
    RunResult Compare(const std::string& arguments) {
        return RunCommand(TessalyBinary() + " compare " + arguments + " --out " + demo_.Path() + "/out " +
                          demo_.Path());
    }
    TestDemo demo_;
};

// Counts occurrences and not lines. The search restarts one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
int Lines(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(CompareTest, TheSameDeviceOnBothSidesKeepsTheBoundOnEveryFrame) {
    const RunResult r = Compare("--device reference --size 64x48 --times 0.5,2");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Lines(r.output, "  ok\n"), 2) << r.output;
    EXPECT_NE(r.output.find("2 frames, 0 outside the bound"), std::string::npos) << r.output;
}

TEST_F(CompareTest, DefaultTimesSpreadOverTheScriptAndItsParts) {
    // 0.5, 4.5 and 8.5 s, and 1.5 s after the first SYNCTIME (the second is the end).
    const RunResult r = Compare("--device reference --size 32x24");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("4 frames"), std::string::npos) << r.output;
    // This is the one time that comes from the SYNCTIME and not from the even spread, so its row
    // shows that the parts were looked at; three spread times and this one make the 4 frames.
    EXPECT_NE(r.output.find("    1.500 s"), std::string::npos) << r.output;
}

TEST_F(CompareTest, TimesAfterTheEndAreNotCompared) {
    // 20 lies past the script's end at 9, so only the frame at 1 s is left, and the dropped time
    // is no error.
    const RunResult r = Compare("--device reference --size 32x24 --times 1,20");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("1 frames"), std::string::npos) << r.output;
}

TEST_F(CompareTest, RejectsBadOptions) {
    // In order: a negative time behind a good one, a time that is no number, an unknown device, a
    // size with no width, and an option that compare does not take.
    for (const char* args : {"--times 1,-1", "--times x", "--device vulkan", "--size 0x5", "--fps 3"}) {
        const RunResult r = Compare(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.output.find("tessaly compare:"), std::string::npos) << args << "\n" << r.output;
    }
}

TEST(CompareCommand, MissingDemoDirectoryFails) {
    // Calls RunCommand directly because Compare() would append the path of a demo that exists.
    const RunResult r = RunCommand(TessalyBinary() + " compare --device reference /nonexistent/tessaly-demo");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot enter the demo directory"), std::string::npos) << r.output;
}

}  // namespace
