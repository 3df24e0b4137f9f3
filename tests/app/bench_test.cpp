// The bench command end to end on a small demo made here: the frames it runs, the names it
// reports and the shape of its last line.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "app/demo_fixture.h"

namespace {

// A picture flip-book on layer 0 under the filter's underwater distortion and colour fade.
constexpr char kScript[] =
    "FXLOAD IMAGE_00 2 0.25 pa pb\r\n"
    "FXLOAD FILTER RENDERTARGET\r\n"
    "FXCOMMAND FILTER BACKGROUND 0.1 0.2 0.3\r\n"
    "FXCOMMAND FILTER FADEIN 2 1 1 1\r\n"
    "FXCOMMAND IMAGE_00 LAYER 0\r\n"
    "FXCOMMAND IMAGE_00 POSITIONALL 10 20\r\n"
    "FXSTART IMAGE_00\r\n"
    "FXCOMMAND FILTER UNDERWATER FADEIN 1 1.5 0.02\r\n"
    "SYNCTIME 2\r\n";

// GoogleTest builds a new fixture for each test, so each one runs on its own demo directory.
class BenchTest : public testing::Test {
protected:
    BenchTest() : demo_(kScript) {
        // The names must match the pa and pb that the script's FXLOAD gives to IMAGE_00.
        demo_.WriteTga("data/images/pa.tga", 64, 64, 0xFFFF8000u);
        demo_.WriteTga("data/images/pb.tga", 64, 64, 0xFF00A0FFu);
    }
    RunResult Bench(const std::string& arguments) {
        return RunCommand(TessalyBinary() + " bench " + arguments + " " + demo_.Path());
    }
    TestDemo demo_;
};

// Trailing line feeds are dropped first, or the result would be empty: "a\nb\n\n" gives "b". Text
// without a line feed comes back whole.
std::string LastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// The options are added to a fixed frame size; frames is the exact count the last line must
// report.
struct FrameCountCase {
    const char* name;
    const char* options;
    int frames;
};

class BenchFrameCountTest : public BenchTest, public testing::WithParamInterface<FrameCountCase> {};

TEST_P(BenchFrameCountTest, RunsTheFramesRenderWouldWrite) {
    const FrameCountCase& c = GetParam();
    const RunResult r = Bench(std::string("--size 64x48 ") + c.options);
    ASSERT_EQ(r.status, 0) << r.output;
    // Read back and printed again in the documented form, the line must come out the same.
    const std::string line = LastLine(r.output);
    int frames = -1;
    double seconds = 0.0, rate = 0.0;
    // All three numbers must convert. A blank in the format matches any run of white space, so
    // this alone would accept wrong spacing.
    ASSERT_EQ(sscanf(line.c_str(), "frames: %d  seconds: %lf  frames/s: %lf", &frames, &seconds, &rate), 3) << line;
    char again[128];
    snprintf(again, sizeof again, "frames: %d  seconds: %.3f  frames/s: %.1f", frames, seconds, rate);
    // Catches what sscanf lets through: "seconds: 1.5" would be read, but is printed again as
    // 1.500. Text after the rate fails here too.
    EXPECT_EQ(line, again);
    EXPECT_EQ(frames, c.frames) << r.output;
    // Read from three printed decimals, so the smallest value that passes is 0.001.
    EXPECT_GT(seconds, 0.0);
}

// The end time is not a frame of its own: 0.5 to 1.5 at 4 frames per second gives 0.5, 0.75, 1 and
// 1.25, so 4 and not 5. The names become part of the test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BenchFrameCountTest,
    testing::Values(FrameCountCase{"FpsTimesDuration", "--to 1 --fps 10", 10},
                    FrameCountCase{"FromAStartTime", "--from 0.5 --to 1.5 --fps 4", 4},
                    FrameCountCase{"OverlappingSections", "--to 1 --fps 10 --overlap", 10},
                    // 0, 1/3, ... 5/3: at 2 s the script has ended.
                    FrameCountCase{"StopsAtTheEndOfTheScript", "--fps 3", 6}),
    [](const testing::TestParamInfo<FrameCountCase>& info) { return std::string(info.param.name); });

// Ends at 1.5 s, before the script does at 2 s. The directory is compared as a set of paths, which
// shows files added or removed, not changed contents.
TEST_F(BenchTest, NamesTheEffectsAndPassesThatRanAndWritesNothing) {
    std::set<std::filesystem::path> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo_.Path())) before.insert(entry.path());
    const RunResult r = Bench("--to 1.5 --fps 10 --size 64x48");
    ASSERT_EQ(r.status, 0) << r.output;
    // The underwater and fade names come from the FILTER commands in kScript; changing the script
    // can remove them from the report.
    for (const char* word : {"IMAGE_00", "underwater", "capture", "colour fade", "rest of the frame", "median",
                             "99th percentile", "processor time"}) {
        EXPECT_NE(r.output.find(word), std::string::npos) << word << "\n" << r.output;
    }
    // Only the effects that drew are listed: the filter itself never draws as an effect.
    EXPECT_EQ(r.output.find("  FILTER "), std::string::npos) << r.output;
    std::set<std::filesystem::path> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo_.Path())) after.insert(entry.path());
    EXPECT_EQ(before, after);
}

TEST_F(BenchTest, OverlapTimesNoSections) {
    const RunResult r = Bench("--to 1 --fps 10 --size 64x48 --overlap");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("sections: not timed"), std::string::npos) << r.output;
    // Names that the timed run above does list, so finding one here would mean sections were
    // reported after all.
    for (const char* word : {"IMAGE_00", "underwater", "rest of the frame"}) {
        EXPECT_EQ(r.output.find(word), std::string::npos) << word << "\n" << r.output;
    }
    EXPECT_NE(r.output.find("processor time"), std::string::npos) << r.output;
}

TEST_F(BenchTest, RejectsBadOptions) {
    // Covers a reversed range, a zero size, rates too low and too high, a negative start, an
    // unknown word, and options such as --out and --time that the frame command takes but bench
    // does not.
    for (const char* args : {"--from 2 --to 1", "--size 0x5", "--fps 0", "--fps 2000", "--out x.png", "--time 1",
                             "--crf 20", "--bogus", "--from -1"}) {
        const RunResult r = Bench(args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.output.find("tessaly bench:"), std::string::npos) << args << "\n" << r.output;
        // Without a result line, a script reading the output cannot mistake a refused call for a
        // measurement.
        EXPECT_EQ(r.output.find("frames/s:"), std::string::npos) << args;
    }
}

// Needs no fixture, as no demo is read. The status must be exactly 1 here, not just different from
// 0.
TEST(BenchCommand, MissingDemoDirectoryFails) {
    const RunResult r = RunCommand(TessalyBinary() + " bench /nonexistent/tessaly-demo");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot enter the demo directory"), std::string::npos) << r.output;
}

TEST(BenchCommand, HelpDescribesTheLastLine) {
    const RunResult r = RunCommand(TessalyBinary() + " bench --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("usage: tessaly bench"), std::string::npos) << r.output;
    // The same wording and double blanks as the line RunsTheFramesRenderWouldWrite checks; a
    // change of the format has to be made in both tests.
    EXPECT_NE(r.output.find("frames: N  seconds: S  frames/s: F"), std::string::npos) << r.output;
    EXPECT_NE(RunCommand(TessalyBinary() + " --help").output.find("bench"), std::string::npos);
}

}  // namespace
