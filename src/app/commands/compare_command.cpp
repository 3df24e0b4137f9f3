/*
 * Draws the same demo times through the reference device and a second one, each in a child
 * process, then judges the pictures pair by pair. Pixels travel through raw files in a scratch
 * folder, named by device and index, while the pipe carries one text line of status, time and size
 * per frame. The reference run goes first and the times it drew become the second run's list, so
 * an index means the same time in both. The parent then reads each pair back, prints its
 * measurements, saves pictures of those outside the bound and sums up in the exit status.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/compare_times.h"
#include "app/commands/demo_commands.h"
#include "app/commands/frame_difference.h"
#include "app/commands/offline_run.h"
#include "app/control/demo_control.h"
#include "app/shell/play_options.h"
#include "platform/base/child_process.h"
#include "platform/base/trace.h"
#include "platform/d3d/headless_presenter.h"
#include "platform/disk/disk.h"

namespace {

constexpr char kCompare[] = "compare";
constexpr char kTimesOption[] = "--times";
// Where the difference pictures go without --out, in the current directory.
constexpr char kDefaultOut[] = "tessaly-compare";
constexpr char kScratchPrefix[] = "/tmp/tessaly-compare-";
// A whole demo at 8K under the sanitizers stays well inside; a hung device does not.
constexpr int kChildTimeoutSeconds = 3600;
// The children only report one short line a frame over their pipe; the frames go to files.
constexpr size_t kMaxReportBytes = 1u << 20;
constexpr double kPercent = 100.0;

// One frame as a child drew it.
struct DrawnFrame {
    float time = 0.0f;
    int status = 0;  // 1 drawn, 0 the demo had ended, -1 the script stopped with an error
    int width = 0;
    int height = 0;
};

// The child that writes a frame, the parent that reads it and the final removal all build the name
// here, so they must agree on device and index. Index 7 ends in "_0007.argb".
std::string RawFramePath(const std::string& scratch, DeviceKind device, size_t index) {
    char name[64];
    snprintf(name, sizeof name, "/%s_%04zu.argb", DeviceName(device), index);
    return scratch + name;
}

// The file is bare pixels with no header; width and height reach the parent only through the
// child's report.
int WriteRawFrame(const std::string& path, const std::vector<uint32_t>& pixels) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return -1;
    const size_t written = fwrite(pixels.data(), sizeof(uint32_t), pixels.size(), file);
    // Buffered data may reach the disk only on closing, so a failed fclose counts as a failed
    // write even when fwrite took every pixel.
    const bool closed = fclose(file) == 0;
    return written == pixels.size() && closed ? 0 : -1;
}

// Expects the pixel count worked out from the reported size. A shorter file is an error, and the
// buffer then holds zeros or a partial picture that must not be compared.
int ReadRawFrame(const std::string& path, size_t pixels, std::vector<uint32_t>* frame) {
    frame->assign(pixels, 0);
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return -1;
    const size_t read = fread(frame->data(), sizeof(uint32_t), pixels, file);
    fclose(file);
    return read == pixels ? 0 : -1;
}

// In the child: starts the demo on one device, draws each time in order into raw files and
// reports "status time width height" a line.
int DrawFramesInChild(PlayOptions options, DeviceKind device, std::vector<float> times,
                      const std::string& scratch, int fd) {
    // The options came by value, so this choice of device stays within this run.
    options.device = device;
    int status = 0;
    if (OfflineStartUp(options, kCompare, AudioOutputKind::Null, nullptr) != 0) {
        status = CommandFailed(kCompare, "start-up failed on the %s device", DeviceName(device));
    } else {
        // The default times depend on the script's SYNCTIME commands, so they are chosen after
        // start-up. Only the reference run can arrive here with an empty list: the parent gives up
        // before the second run if nothing was drawn.
        if (times.empty()) times = DefaultCompareTimes();
        std::string report;
        for (size_t i = 0; i < times.size(); ++i) {
            const int result = DemoControl::RunToTime(times[i]);
            const D3DOutput::HeadlessPresenter& frames = OfflineFrames();
            // A result of 1 counts as drawn only if the presenter has received a frame; with no
            // frame yet it becomes 0, the same as an ended demo. Negative results become -1.
            int drawn = result == 1 && frames.FrameCount() > 0 ? 1 : (result < 0 ? -1 : 0);
            if (drawn == 1 && WriteRawFrame(RawFramePath(scratch, device, i), frames.Pixels()) != 0) {
                status = CommandFailed(kCompare, "cannot write a frame into %s", scratch.c_str());
                break;
            }
            char line[96];
            // Nine significant digits bring a float back unchanged, so the second run is asked for
            // exactly the time the reference run used.
            snprintf(line, sizeof line, "%d %.9g %d %d\n", drawn, static_cast<double>(times[i]), frames.Width(),
                     frames.Height());
            report += line;
            // Stops after the line has been added, so the report's last entry shows why the run
            // ended and the drawn frames form an unbroken series from index 0.
            if (drawn != 1) break;
        }
        // The report goes out in one piece after the last frame; until then the parent has no
        // per-frame results from this run.
        WriteAllToPipe(fd, reinterpret_cast<const uint8_t*>(report.data()), report.size());
    }
    OfflineShutDown();
    // Flushes all output streams, so that buffered text is not lost if the process ends without
    // stdio's normal exit handling.
    fflush(nullptr);
    return status;
}

// Runs one device's frames in a child process of its own, so that each device starts the
// engine from nothing as a fresh run does. 0, or -1 after a message.
int DrawFrames(const PlayOptions& options, DeviceKind device, const std::vector<float>& times,
               const std::string& scratch, std::vector<DrawnFrame>* drawn) {
    std::vector<uint8_t> output;
    const ChildOutcome outcome = RunInChild(
        [&](int fd) { return DrawFramesInChild(options, device, times, scratch, fd); }, kMaxReportBytes,
        kChildTimeoutSeconds, &output);
    // A child that exited with a non-zero status has already printed its own reason, so only a
    // crash or an unfinished run gets a message here.
    if (outcome.end != ChildEnd::kExited || outcome.status != 0) {
        if (outcome.end == ChildEnd::kSignalled) {
            CommandFailed(kCompare, "the %s device's run crashed (signal %d)", DeviceName(device), outcome.status);
        } else if (outcome.end != ChildEnd::kExited) {
            CommandFailed(kCompare, "the %s device's run did not finish", DeviceName(device));
        }
        return -1;
    }
    drawn->clear();
    const std::string text(output.begin(), output.end());
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // A last line without its newline may be cut short, so it is dropped rather than half
        // read.
        if (end == std::string::npos) break;
        DrawnFrame frame;
        double time = 0.0;
        // All four fields must be read for the line to count: "1 0.5 640 480" becomes a drawn
        // frame at 0.5 s of 640x480.
        if (sscanf(text.substr(at, end - at).c_str(), "%d %lf %d %d", &frame.status, &time, &frame.width,
                   &frame.height) == 4) {
            frame.time = static_cast<float>(time);
            drawn->push_back(frame);
        }
        at = end + 1;
    }
    return 0;
}

// Borrows the headless presenter as a PNG writer by showing it a single frame. The rows lie end to
// end, so the pitch equals the width, counted in pixels. The vector must hold width times height
// pixels.
int WritePicture(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    D3DOutput::HeadlessPresenter picture;
    D3DOutput::Frame frame;
    frame.pixels = pixels.data();
    frame.width = width;
    frame.height = height;
    frame.pitch = width;
    picture.PresentFrame(frame);
    return picture.WritePng(path.c_str());
}

// The reference frame, the device's and where they differ, for a frame outside the bound.
void WriteFailedFrame(const std::string& out, DeviceKind device, const DrawnFrame& frame,
                      const std::vector<uint32_t>& reference, const std::vector<uint32_t>& other) {
    // The folder is made only when a frame fails, so a comparison that keeps the bound throughout
    // leaves no output folder behind.
    if (!MakeDiskDirectory(out.c_str())) {
        CommandFailed(kCompare, "cannot make %s", out.c_str());
        return;
    }
    char stem[64];
    // Zero padding to eight characters keeps the files in time order when sorted by name: 4.5 s
    // gives "t0004.500_".
    snprintf(stem, sizeof stem, "/t%08.3f_", static_cast<double>(frame.time));
    std::vector<uint32_t> difference;
    DifferencePicture(reference.data(), other.data(), reference.size(), &difference);
    const std::string base = out + stem;
    // The first picture that cannot be written skips the remaining ones, giving one message per
    // frame. The exit status needs no change, because the caller has already counted this frame as
    // failed.
    if (WritePicture(base + "difference.png", difference, frame.width, frame.height) != 0 ||
        WritePicture(base + DeviceName(DeviceKind::Reference) + ".png", reference, frame.width, frame.height) != 0 ||
        WritePicture(base + DeviceName(device) + ".png", other, frame.width, frame.height) != 0) {
        CommandFailed(kCompare, "cannot write the pictures of %.3f s into %s", static_cast<double>(frame.time),
                      out.c_str());
    }
}

// The frame count comes from the reference report, which may include a last entry that was not
// drawn, and the second run may have stopped earlier. Names that were never written just make
// std::remove fail, which is ignored.
void RemoveScratch(const std::string& scratch, DeviceKind device, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        std::remove(RawFramePath(scratch, DeviceKind::Reference, i).c_str());
        std::remove(RawFramePath(scratch, device, i).c_str());
    }
    RemoveDiskDirectory(scratch.c_str());
}

struct Summary {
    size_t frames = 0;
    size_t failed = 0;
    // The share is a fraction that only ever goes down from 1, while the other two extremes climb
    // from 0. These starting values mean nothing until a frame has been compared, so the summary
    // is printed only when the frame count is above zero.
    double worstShare = 1.0;
    double worstMean = 0.0;
    int largest = 0;
};

void PrintFrameLine(float time, const FrameDifference& d, bool passed) {
    // The share is scaled for display only: 0.995 prints as 99.500 %.
    printf("%9.3f s  within %d: %7.3f %%  largest %3d  mean r %.3f g %.3f b %.3f  %s\n", static_cast<double>(time),
           kMatchLevels, d.matchingShare * kPercent, d.largest, d.meanDifference[0], d.meanDifference[1],
           d.meanDifference[2], passed ? "ok" : "FAILED");
}

// Compares the frames both runs drew. 0 when every frame kept the bound.
int CompareDrawn(const std::string& scratch, const std::string& out, DeviceKind device,
                 const std::vector<DrawnFrame>& reference, const std::vector<DrawnFrame>& other, Summary* summary) {
    // Both buffers live outside the loop so that their memory can be reused from frame to frame.
    std::vector<uint32_t> a;
    std::vector<uint32_t> b;
    int status = 0;
    // Ends at the first reference entry that was not drawn, which is where that run stopped.
    for (size_t i = 0; i < reference.size() && reference[i].status == 1; ++i) {
        const DrawnFrame& frame = reference[i];
        // A frame missing from the second run is a failed run rather than a picture outside the
        // bound, so it sets the status and ends the comparison. Frames already compared stay in
        // the summary.
        if (i >= other.size() || other[i].status != 1) {
            status = CommandFailed(kCompare, "the %s device drew no frame at %.3f s", DeviceName(device),
                                   static_cast<double>(frame.time));
            break;
        }
        // Sizes are checked before reading because one pixel count, taken from the reference
        // frame, serves both files and both buffers.
        if (other[i].width != frame.width || other[i].height != frame.height) {
            status = CommandFailed(kCompare, "at %.3f s the %s device's frame is %dx%d, the reference one %dx%d",
                                   static_cast<double>(frame.time), DeviceName(device), other[i].width,
                                   other[i].height, frame.width, frame.height);
            break;
        }
        // Widening before the multiplication keeps the product out of int range limits at large
        // sizes.
        const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
        if (ReadRawFrame(RawFramePath(scratch, DeviceKind::Reference, i), pixels, &a) != 0 ||
            ReadRawFrame(RawFramePath(scratch, device, i), pixels, &b) != 0) {
            status = CommandFailed(kCompare, "cannot read the frames of %.3f s back", static_cast<double>(frame.time));
            break;
        }
        const FrameDifference d = CompareFrames(a.data(), b.data(), pixels);
        const bool passed = WithinBound(d);
        PrintFrameLine(frame.time, d, passed);
        ++summary->frames;
        summary->worstShare = std::min(summary->worstShare, d.matchingShare);
        // Takes the worst single channel over all frames, not an average of the three.
        for (double mean : d.meanDifference) summary->worstMean = std::max(summary->worstMean, mean);
        summary->largest = std::max(summary->largest, d.largest);
        // A frame outside the bound leaves the status alone and the loop goes on, so one run shows
        // all such frames. The failed count is what later turns the exit status to 1.
        if (!passed) {
            ++summary->failed;
            WriteFailedFrame(out, device, frame, a, b);
        }
    }
    return status;
}

// Takes "--times T,T,..." out of the arguments. 0, or -1 after a message.
int TakeTimes(int argc, char** argv, std::vector<char*>* rest, std::vector<float>* times) {
    for (int i = 0; i < argc; ++i) {
        // The command's name at index 0 is kept, since the option parser is told to start at 1. A
        // "--times" with nothing after it is passed on as well and left to that parser.
        if (i > 0 && strcmp(argv[i], kTimesOption) == 0 && i + 1 < argc) {
            if (ParseCompareTimes(argv[++i], times) != 0) {
                CommandFailed(kCompare, "--times takes times in seconds, 0 or more, separated by commas (at most %d)",
                              kMaxCompareFrames);
                return -1;
            }
        } else {
            rest->push_back(argv[i]);
        }
    }
    return 0;
}

}  // namespace

const char kCompareUsage[] =
    "usage: tessaly compare [--device gl] [--times T,...] [--size WxH] [--out DIR] [options] [DEMO_DIR]\n"
    "\n"
    "Draws the same frames of the demo through the reference device and through the chosen one\n"
    "(gl unless --device says otherwise), each in a fresh run of its own, and compares them. One\n"
    "line per frame: the share of pixels within 8 levels on every colour channel, the largest\n"
    "difference and the mean absolute difference per channel; then a summary. A frame keeps the\n"
    "bound when at least 99 % of its pixels are within 8 levels and no channel's mean difference\n"
    "is above 1.5. For a frame that does not, DIR receives the reference frame, the device's and\n"
    "a difference picture (red where a pixel is outside 8 levels, elsewhere the difference\n"
    "times 16). Exit status 1 when any frame is outside the bound or a run fails.\n"
    "\n"
    "  --times T,...  the demo times to compare, in seconds (default: 0.5 s, then every 4 s to\n"
    "                 the script's last SYNCTIME, and 0.5 s after each SYNCTIME, where the\n"
    "                 demo's parts start; at most 200 frames)\n"
    "  --size WxH     render the 640x480 screen at another size (default 640x480)\n"
    "  --out DIR      where the pictures of failing frames go (default ./tessaly-compare)\n"
    TESSALY_DEVICE_OPTION_HELP;

int RunCompareCommand(int argc, char** argv) {
    std::vector<char*> arguments;
    std::vector<float> times;
    if (TakeTimes(argc, argv, &arguments, &times) != 0) return 1;
    PlayOptions options;
    if (ParsePlayOptions(static_cast<int>(arguments.size()), arguments.data(), 1, kAcceptSize | kAcceptOut, kCompare,
                         &options) != 0) {
        return 1;
    }
    if (options.trace) SetTraceSink(StderrTraceSink);
    // Without an explicit --device the choice is GL, whatever default the parsed options hold.
    const DeviceKind device = options.deviceGiven ? options.device : DeviceKind::Gl;
    const std::string out = AbsoluteDiskPath(options.out.empty() ? kDefaultOut : options.out);
    std::string scratch;
    if (!MakeTemporaryDiskDirectory(kScratchPrefix, &scratch)) {
        return CommandFailed(kCompare, "cannot make a scratch folder %s...", kScratchPrefix);
    }
    std::vector<DrawnFrame> reference;
    std::vector<DrawnFrame> other;
    Summary summary;
    // An empty list of times is passed on as it is and tells the child to use the defaults.
    int status = DrawFrames(options, DeviceKind::Reference, times, scratch, &reference);
    if (status == 0) {
        // The device draws exactly the times the reference run reached.
        std::vector<float> drawnTimes;
        for (const DrawnFrame& frame : reference) {
            // Drawn entries all come before an undrawn one, so leaving that one out does not shift
            // any index, and the raw files of both runs still pair up.
            if (frame.status == 1) drawnTimes.push_back(frame.time);
        }
        if (drawnTimes.empty()) {
            status = CommandFailed(kCompare, "the demo showed no frame at the times asked for");
        } else {
            status = DrawFrames(options, device, drawnTimes, scratch, &other);
        }
    }
    if (status == 0) status = CompareDrawn(scratch, out, device, reference, other, &summary);
    // Runs after failures too, and before the summary is printed, since the comparison has
    // finished with the raw files by then.
    RemoveScratch(scratch, device, reference.size());
    // Still prints when the comparison broke off early, covering the frames compared up to that
    // point.
    if (summary.frames > 0) {
        printf("tessaly compare: %s against reference: %zu frames, %zu outside the bound; worst share within %d "
               "levels %.3f %%, worst mean difference %.3f, largest difference %d\n",
               DeviceName(device), summary.frames, summary.failed, kMatchLevels, summary.worstShare * kPercent,
               summary.worstMean, summary.largest);
        if (summary.failed > 0) printf("pictures of the failing frames: %s\n", out.c_str());
    }
    fflush(stdout);
    if (status != 0) return 1;
    return summary.failed > 0 ? 1 : 0;
}
