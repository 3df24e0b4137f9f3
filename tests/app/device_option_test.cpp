// --device on the commands that draw: the GL device in a headless context draws the frame asked
// for, and a command told to use it where no context can be made fails and says why instead of
// drawing with the reference device.

#include <gtest/gtest.h>

#include <string>

#include "app/demo_fixture.h"

namespace {

constexpr char kScript[] =
    "FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 0.5 0\r\nSYNCTIME 5\r\n";

// Mesa finds no driver there, so no EGL display can be made.
constexpr char kNoDriver[] = "LIBGL_DRIVERS_PATH=/nonexistent ";

bool HasGlDevice() { return RunCommand(TessalyBinary() + " --version").output.find("\n  gl ") != std::string::npos; }

struct DeviceCase {
    const char* name;
    const char* environment;
    const char* arguments;  // the demo directory follows
    int status;
    const char* said;       // on stdout or stderr
};

TEST(DeviceOption, CommandsWithTheGlDevice) {
    if (!HasGlDevice()) GTEST_SKIP() << "this tessaly has no GL device";
    TestDemo demo(kScript);
    const std::string png = demo.Path() + "/frame.png";
    const DeviceCase cases[] = {
        {.name = "frame draws", .environment = "",
         .arguments = "frame --device gl --time 1 --size 96x40 --out FRAME", .status = 0, .said = ""},
        {.name = "check passes", .environment = "", .arguments = "check --device gl", .status = 0, .said = "passed"},
        {.name = "bench names the device", .environment = "", .arguments = "bench --device gl --to 0.5 --size 32x24",
         .status = 0, .said = "device: gl"},
        {.name = "frame without a context fails", .environment = kNoDriver,
         .arguments = "frame --device gl --time 1 --out FRAME", .status = 1,
         .said = "tessaly frame: --device gl: no OpenGL 3.3 context ("},
        {.name = "render without a context fails", .environment = kNoDriver,
         .arguments = "render --device gl --to 1 --out DIR", .status = 1,
         .said = "tessaly render: --device gl: no OpenGL 3.3 context ("},
        {.name = "bench without a context fails", .environment = kNoDriver, .arguments = "bench --device gl --to 1",
         .status = 1, .said = "tessaly bench: --device gl: no OpenGL 3.3 context ("},
        {.name = "check without a context fails", .environment = kNoDriver, .arguments = "check --device gl",
         .status = 1, .said = "start-up failed"},
        {.name = "without --device the reference device draws", .environment = kNoDriver,
         .arguments = "frame --time 1 --out FRAME", .status = 0, .said = ""},
        {.name = "an unknown device", .environment = "", .arguments = "frame --device vulkan --time 1 --out FRAME",
         .status = 1, .said = "--device takes reference or gl, not 'vulkan'"},
    };
    for (const DeviceCase& c : cases) {
        std::string arguments = c.arguments;
        if (const size_t at = arguments.find("FRAME"); at != std::string::npos) arguments.replace(at, 5, png);
        if (const size_t at = arguments.find("DIR"); at != std::string::npos) {
            arguments.replace(at, 3, demo.Path() + "/frames");
        }
        const RunResult r = RunCommand(std::string(c.environment) + TessalyBinary() + " " + arguments + " " + demo.Path());
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << c.name << "\n" << r.output;
    }
}

TEST(DeviceOption, GlFrameIsTheSizeAskedFor) {
    if (!HasGlDevice()) GTEST_SKIP() << "this tessaly has no GL device";
    TestDemo demo(kScript);
    const std::string png = demo.Path() + "/frame.png";
    const RunResult r = RunCommand(TessalyBinary() + " frame --device gl --time 1 --size 96x40 --out " + png + " " +
                                   demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(RunCommand("identify -format '%wx%h' " + png).output, "96x40");
    // The middle of the 4:3 box (black bars left and right of it).
    EXPECT_EQ(RunCommand("convert " + png + " -format '%[hex:p{48,20}]' info:").output.substr(0, 6), "FF7F00");
}

}  // namespace
