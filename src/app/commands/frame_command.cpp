
/*
 * Draws a single frame of a demo and saves it. Options are parsed and checked first, then the
 * offline engine is started, the time line is run to the requested time, and the last presented
 * frame is written. Failures after start-up begins are collected in one status so that control
 * still reaches the shared shutdown.
 */
#include <cstdio>
#include <string>

#include "app/commands/command.h"
#include "app/commands/demo_commands.h"
#include "app/control/demo_control.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "platform/base/trace.h"
#include "platform/disk/disk.h"

namespace {
constexpr char kFrame[] = "frame";
}  // namespace

const char kFrameUsage[] =
    "usage: tessaly frame --time T [--size WxH] [options] --out FILE.png [DEMO_DIR]\n"
    "\n"
    "Starts the demo as playing does, without a window or sound device, runs its time line to\n"
    "T seconds (DemoControl::RunToTime) and writes the frame that showed as a PNG. Fails when\n"
    "start-up fails or the demo has ended by T. DEMO_DIR defaults to the bundled sample demo.\n"
    "\n"
    "  --time T       the demo time of the frame, in seconds\n"
    "  --out FILE     the PNG to write\n"
    "  --size WxH     the frame's size (default 640x480); the 640x480 screen fills its largest\n"
    "                 centred 4:3 box, black bars the rest\n"
    "  --stretch      the screen fills the whole frame instead\n"
    TESSALY_DEVICE_OPTION_HELP;

// The early returns come before OfflineStartUp, so they leave nothing to undo.
int RunFrameCommand(int argc, char** argv) {
    PlayOptions options;
    if (ParsePlayOptions(argc, argv, 1, kAcceptSize | kAcceptTime | kAcceptOut, kFrame, &options) != 0) return 1;
    if (!options.hasTime) return CommandFailed(kFrame, "--time T is required");
    if (options.out.empty()) return CommandFailed(kFrame, "--out FILE.png is required");
    if (options.trace) SetTraceSink(StderrTraceSink);
    // The PNG goes where the caller meant, whatever directory the demo enters.
    const std::string out = AbsoluteDiskPath(options.out);
    int status = 0;
    if (OfflineStartUp(options, kFrame, AudioOutputKind::Null, nullptr) != 0) {
        status = CommandFailed(kFrame, "start-up failed");
    } else {
        // Zero means the demo ended, a negative result means a script error, and a positive one
        // means a frame is there to write.
        const int result = DemoControl::RunToTime(options.time);
        if (result == 0) {
            status = CommandFailed(kFrame, "the demo has ended by %.3f s", static_cast<double>(options.time));
        } else if (result < 0) {
            status = CommandFailed(kFrame, "the script stopped with an error before %.3f s",
                                   static_cast<double>(options.time));
        } else if (OfflineFrames().WritePng(out.c_str()) != 0) {
            status = CommandFailed(kFrame, "cannot write %s", out.c_str());
        }
    }
    // Runs after a failed start-up as well, because OfflineStartUp can return with the device,
    // audio or presenter already set.
    OfflineShutDown();
    return status;
}
