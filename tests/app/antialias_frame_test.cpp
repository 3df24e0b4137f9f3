// --antialias in the offline commands: the sample demo's frame differs from the plain one where
// edges are, and stays the same bytes run after run and at any thread count.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/demo_fixture.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class AntialiasFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunCommand("cp -r '" TESSALY_SOURCE_DIR "/demos/sample/.' '" + demo_.Path() + "'").status, 0);
    }

    // The frame at 22 s (under water: the layers go through the capture), 160x120, with the environment and options; its PNG bytes.
    std::string Frame(const std::string& environment, const std::string& options, const std::string& name) {
        const std::string png = demo_.Path() + "/" + name + ".png";
        const RunResult r = RunCommand(environment + " " + TessalyBinary() + " frame --time 22 --size 160x120 " +
                                       options + " --out " + png + " " + demo_.Path() + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        return Bytes(png);
    }

    TestDemo demo_{""};
};

TEST_F(AntialiasFrameTest, DiffersFromThePlainFrameAndIsDeterministic) {
    const std::string plain = Frame("TESSALY_THREADS=4", "", "plain");
    const std::string smooth = Frame("TESSALY_THREADS=4", "--antialias", "smooth");
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(smooth.empty());
    EXPECT_NE(plain, smooth) << "antialiasing changes the picture";
    EXPECT_EQ(Frame("TESSALY_THREADS=4", "--antialias", "again"), smooth) << "the same bytes twice";
    EXPECT_EQ(Frame("TESSALY_THREADS=1", "--antialias", "one"), smooth) << "on one thread";
    EXPECT_EQ(Frame("TESSALY_THREADS=7", "--antialias --high-detail", "seven"),
              Frame("TESSALY_THREADS=2", "--antialias --high-detail", "two"))
        << "with the post-processing capture antialiased too";
}

}  // namespace
