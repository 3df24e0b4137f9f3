// Render and bench without --to: a script that ends stops them at its end; one that never ends
// (it waits for a time it never reaches) stops at the one-hour bound, which they say on stderr.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/demo_fixture.h"

namespace {

constexpr char kBoundMessage[] = "the demo had not ended by 3600 s; stopped there (--to goes further)";

struct OpenEndCase {
    const char* name;
    const char* script;
    const char* command;  // "render" or "bench"
    const char* options;
    const char* count;    // what the command says of the frames it ran
    bool bounded;         // the bound stopped it
};

class OpenEndTest : public testing::TestWithParam<OpenEndCase> {};

// Starting two seconds before the bound keeps the runs short: the bound is demo time, not a
// number of frames.
TEST_P(OpenEndTest, StopsAtTheScriptsEndOrAtTheBound) {
    const OpenEndCase& c = GetParam();
    TestDemo demo(c.script);
    std::string arguments = std::string(c.command) + " --size 16x12 --fps 2 " + c.options;
    if (std::string(c.command) == "render") arguments += " --out " + demo.Path() + "/frames";
    // A run that never ends is killed, so the fault shows as a failure rather than a hang.
    const RunResult r = RunCommand("timeout 300 " + TessalyBinary() + " " + arguments + " " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.count), std::string::npos) << r.output;
    const std::string message = std::string("tessaly ") + c.command + ": " + kBoundMessage;
    EXPECT_EQ(r.output.find(message) != std::string::npos, c.bounded) << r.output;
}

constexpr char kNeverEnds[] = "SYNCTIME 1E30\r\n";
constexpr char kEndsAtOne[] = "SYNCTIME 1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, OpenEndTest,
    testing::Values(
        OpenEndCase{"RenderOfANeverEndingScriptStopsAtTheBound", kNeverEnds, "render", "--from 3598",
                    "tessaly render: 4 frames to", true},
        OpenEndCase{"BenchOfANeverEndingScriptStopsAtTheBound", kNeverEnds, "bench", "--from 3598", "frames: 4 ",
                    true},
        OpenEndCase{"AStartPastTheBoundRunsOneFrame", kNeverEnds, "bench", "--from 4000", "frames: 1 ", true},
        OpenEndCase{"AGivenEndIsNoBound", kNeverEnds, "render", "--from 3598 --to 3599",
                    "tessaly render: 2 frames to", false},
        OpenEndCase{"AScriptThatEndsStopsAtItsEnd", kEndsAtOne, "render", "", "tessaly render: 2 frames to",
                    false},
        OpenEndCase{"ABenchOfAScriptThatEndsStopsAtItsEnd", kEndsAtOne, "bench", "", "frames: 2 ", false}),
    [](const testing::TestParamInfo<OpenEndCase>& info) { return std::string(info.param.name); });

}  // namespace
