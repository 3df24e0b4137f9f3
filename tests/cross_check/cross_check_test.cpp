// Every demo in demos/ and the drawing tests' small demos, drawn by the GL device and by the
// reference device with `tessaly compare`: each frame must keep the bound (99 % of pixels within
// 8 levels, mean difference at most 1.5 per channel).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "cross_check/fixture_demos.h"

namespace {

namespace fs = std::filesystem;

// The figures compare prints for a run, or why the run failed.
void ExpectCompareKeepsTheBound(const std::string& name, const std::string& directory, const std::string& options) {
    const std::string out = testing::TempDir() + "tessaly-cross-check-" + name;
    const RunResult r =
        RunCommand(TessalyBinary() + " compare --device gl --out " + out + " " + options + " " + directory);
    if (r.output.find("built without that device") != std::string::npos) {
        GTEST_SKIP() << "this tessaly has no GL device";
    }
    // The per-frame lines and the summary go to the test's log: the figures of every run.
    printf("%s:\n%s", name.c_str(), r.output.c_str());
    EXPECT_EQ(r.status, 0) << name << " (pictures of failing frames in " << out << "):\n" << r.output;
    EXPECT_NE(r.output.find("0 outside the bound"), std::string::npos) << r.output;
}

TEST(DemoCrossCheck, EveryDemoKeepsTheBoundOverItsWholeLength) {
    std::vector<fs::path> demos;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TESSALY_SOURCE_DIR) / "demos")) {
        if (entry.is_directory() && fs::exists(entry.path() / "data" / "script.txt")) demos.push_back(entry.path());
    }
    ASSERT_FALSE(demos.empty());
    for (const fs::path& demo : demos) {
        // The default times: a spread over the script and the start of each of its parts.
        ExpectCompareKeepsTheBound(demo.filename().string(), demo.string(), "");
    }
}

class FixtureCrossCheckTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureCrossCheckTest, KeepsTheBound) {
    const FixtureCase& c = GetParam();
    TestDemo demo(c.script);
    c.files(demo);
    ExpectCompareKeepsTheBound(c.name, demo.Path(), std::string("--times ") + c.times);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureCrossCheckTest, testing::ValuesIn(FixtureDemos().begin(), FixtureDemos().end()),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

}  // namespace
