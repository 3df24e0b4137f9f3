/*
 * Measures how fast a demo draws. In the usual mode one run happens in this process: the frames
 * are stepped on a fixed clock, the clock readings are gathered in a BenchRun, and a report is
 * printed from it. When devices are listed, this process draws nothing itself; every pairing of
 * size and device gets a child process, which sends its figures back as one line of text that is
 * read into a table row. Both modes go through the same frame loop, and both start up before it
 * and shut down after it, even when start-up failed.
 */
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/demo_commands.h"
#include "app/control/demo_control.h"
#include "app/shell/frame_profile.h"
#include "app/shell/frame_statistics.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "platform/base/child_process.h"
#include "platform/base/thread_time.h"
#include "platform/base/trace.h"
#include "platform/gl/gl_device.h"
#include "platform/reference/reference.h"

namespace {

constexpr char kBench[] = "bench";
constexpr double kMilliseconds = 1000.0;
constexpr double kPercent = 100.0;

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of the system time during a run cannot make a
// duration negative.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One table of sections of a kind, slowest first.
double PrintSections(SectionTiming::Kind kind, const char* heading, size_t frames, double runSeconds) {
    // The totals of both kinds come in one list, so the wanted kind is copied out first and only
    // that copy is sorted.
    std::vector<SectionTotal> rows;
    for (const SectionTotal& total : FrameProfile::Totals()) {
        if (total.kind == kind) rows.push_back(total);
    }
    std::sort(rows.begin(), rows.end(),
              [](const SectionTotal& a, const SectionTotal& b) { return a.seconds > b.seconds; });
    printf("%-28s %10s %10s %7s\n", heading, "ms total", "ms/frame", "share");
    if (rows.empty()) printf("  (none ran)\n");
    double sum = 0.0;
    for (const SectionTotal& row : rows) {
        // Both divisions rely on the caller: PrintReport gets here only with at least one frame
        // and a run time above zero.
        printf("  %-26s %10.2f %10.3f %6.1f%%\n", row.name, row.seconds * kMilliseconds,
               row.seconds * kMilliseconds / static_cast<double>(frames), kPercent * row.seconds / runSeconds);
        sum += row.seconds;
    }
    // The sum goes back to the caller, which subtracts it from the frames' time to find what no
    // section accounts for.
    return sum;
}

// What one run of the frames measured.
struct BenchRun {
    // Entry 0 is the time line's run to the start time, so it can be far longer than the others. A
    // step that ends the script or fails adds no entry, though its time still counts in
    // runSeconds.
    std::vector<double> frameSeconds;
    double runSeconds = 0.0;
    double cpuSeconds = 0.0;      // every thread of the process
    double mainCpuSeconds = 0.0;  // the main thread alone: the engine and the device's submission
    int programsAfterFirstFrame = 0;
};

// The closing frames line is printed whatever happened, even for a run without frames; everything
// that divides by the frame count or the run time stands behind one test.
void PrintReport(const PlayOptions& options, bool timeSections, const BenchRun& run) {
    const std::vector<double>& frameSeconds = run.frameSeconds;
    const double runSeconds = run.runSeconds;
    const double cpuSeconds = run.cpuSeconds;
    const size_t frames = frameSeconds.size();
    printf("tessaly bench: %zu frames at %dx%d, %d frames per demo second, from %.3f s\n", frames, options.width,
           options.height, options.fps, static_cast<double>(options.from));
    printf("device: %s\n", DeviceName(options.device));
    if (options.device == DeviceKind::Reference) {
        printf("raster threads: %d (TESSALY_THREADS chooses)\n", D3DReference::RasterThreadCount());
    }
    if (!timeSections) {
        printf("sections: not timed (--overlap: the device draws as it does while playing)\n");
    }
    // No frames are recorded when the script ends on its way to the start time. The tables and
    // averages are then left out, as they would divide by zero.
    if (frames > 0 && runSeconds > 0.0) {
        if (timeSections) {
            double drawn = PrintSections(SectionTiming::Kind::kEffect, "effect (Render)", frames, runSeconds);
            drawn += PrintSections(SectionTiming::Kind::kPostPass, "post-processing pass", frames, runSeconds);
            double framesTotal = 0.0;
            for (double seconds : frameSeconds) framesTotal += seconds;
            // For example, 50 frames adding up to 1.95 s in a run of 2 s, with 1.2 s in effects
            // and 0.5 s in passes, leave 0.25 s: 250 ms, 5 ms per frame, a share of 12.5%. The
            // floor at zero keeps small timing differences from printing a negative rest.
            const double rest = std::max(framesTotal - drawn, 0.0);
            printf("%-28s %10.2f %10.3f %6.1f%%\n", "rest of the frame", rest * kMilliseconds,
                   rest * kMilliseconds / static_cast<double>(frames), kPercent * rest / runSeconds);
            printf("  (script, clears, status line, present; the first frame's catch-up to the start time)\n");
        }
        const FrameTimeSummary summary = SummariseFrameTimes(frameSeconds);
        printf("frame time: median %.3f ms  99th percentile %.3f ms\n", summary.median * kMilliseconds,
               summary.percentile99 * kMilliseconds);
        // On a busy machine the wall clock says more about the neighbours than about the demo.
        printf("processor time of all threads: %.3f s, %.3f ms per frame\n", cpuSeconds,
               cpuSeconds * kMilliseconds / static_cast<double>(frames));
        printf("processor time of the main thread: %.3f s, %.3f ms per frame\n", run.mainCpuSeconds,
               run.mainCpuSeconds * kMilliseconds / static_cast<double>(frames));
        if (options.device == DeviceKind::Gl) {
            printf("GL programs compiled after the first frame: %d\n", run.programsAfterFirstFrame);
        }
    }
    // The rate uses the whole run's time, not the sum of the frame times, so the loop's own work
    // between frames is included.
    const double rate = runSeconds > 0.0 ? static_cast<double>(frames) / runSeconds : 0.0;
    printf("frames: %zu  seconds: %.3f  frames/s: %.1f\n", frames, runSeconds, rate);
}

// Runs the frames after a successful start-up: 1 the run reached its end or bound, 0 the script
// ended, -1 it stopped with an error.
int RunFrames(const PlayOptions& options, bool timeSections, BenchRun* run) {
    // Started before any clock is read and stopped after the last one, so that neither call counts
    // in the figures.
    FrameProfile::Start(timeSections);
    const std::clock_t cpuStart = std::clock();
    const double mainCpuStart = ThreadProcessorSeconds();
    const Clock::time_point runStart = Clock::now();
    Clock::time_point frameStart = runStart;
    const double end = OfflineEndTime(options);
    // This is the first frame. Only a result of 1 lets the loop below start; with 0 or -1 no frame
    // is recorded and the result goes straight to the caller.
    int result = DemoControl::RunToTime(options.from);
    // Programs the device still compiles once the first frame has shown are hitches in play.
    const int programsAtFirstFrame = D3DGl::ProgramsCompiled();
    // The same steps as render: frame n + 1 at T0 + (n + 1) / N until T1 or the end.
    for (uint64_t n = 0; result == 1; ++n) {
        // Records the frame drawn before this turn of the loop: the run to the start time when n
        // is 0, otherwise the Frame call at the end of the previous turn.
        run->frameSeconds.push_back(SecondsSince(frameStart));
        // Worked out from n each time rather than by adding a step, so rounding errors do not pile
        // up. From 1 to an end of 2 at 25 frames per second, n = 24 gives 1 + 25/25 = 2 and stops
        // the loop after 25 frames, the last one at 1.96.
        const double time = static_cast<double>(options.from) + static_cast<double>(n + 1) / options.fps;
        if (time >= end) break;
        frameStart = Clock::now();
        result = DemoControl::Frame(static_cast<float>(time));
    }
    run->runSeconds = SecondsSince(runStart);
    run->cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    run->mainCpuSeconds = ThreadProcessorSeconds() - mainCpuStart;
    // Taken as a difference because the counter already holds what start-up and the first frame
    // compiled.
    run->programsAfterFirstFrame = D3DGl::ProgramsCompiled() - programsAtFirstFrame;
    FrameProfile::Stop();
    return result;
}

// --devices: one child run per device and size, so that each starts from nothing.
constexpr char kDevicesOption[] = "--devices";
constexpr char kSizesOption[] = "--sizes";
constexpr char kOverlapOption[] = "--overlap";
// Counted over the whole command line, so with two devices at most 16 runs follow.
constexpr int kMaxSizes = 8;
constexpr int kChildTimeoutSeconds = 24 * 3600;  // a run of the whole hour at 8K stays inside
constexpr size_t kMaxChildReport = 4096;
constexpr struct {
    int32_t width, height;
} kDefaultSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

// The caller fills in the device and size, MeasureRow the rest. The figures mean something only
// when status is 0.
struct DeviceRow {
    DeviceKind device;
    int32_t width, height;
    int status;  // 0 measured
    size_t frames;
    double seconds, median, percentile99, mainCpu, allCpu;
    int programs;
};

// In the child: one run, its figures as one line on fd.
int MeasureInChild(PlayOptions options, int fd) {
    int status = 0;
    if (OfflineStartUp(options, kBench, AudioOutputKind::Null, nullptr) != 0) {
        status = CommandFailed(kBench, "start-up failed on the %s device at %dx%d", DeviceName(options.device),
                               options.width, options.height);
    } else {
        BenchRun run;
        // Sections are not timed here, so the overlap option makes no difference to the
        // side-by-side table.
        if (RunFrames(options, false, &run) < 0) {
            status = CommandFailed(kBench, "the script stopped with an error");
        } else {
            const FrameTimeSummary summary = SummariseFrameTimes(run.frameSeconds);
            char line[256];
            // The order must match the sscanf in MeasureRow. The buffer cannot overflow: 20 digits
            // for the count, five numbers of at most 16 characters, 11 for the last integer and 7
            // separators make 118, so length is what was really written.
            const int length = snprintf(line, sizeof line, "%zu %.9g %.9g %.9g %.9g %.9g %d\n", run.frameSeconds.size(),
                                        run.runSeconds, summary.median, summary.percentile99, run.mainCpuSeconds,
                                        run.cpuSeconds, run.programsAfterFirstFrame);
            WriteAllToPipe(fd, reinterpret_cast<const uint8_t*>(line), static_cast<size_t>(length));
        }
    }
    OfflineShutDown();
    // Writes out everything still buffered in the child, such as the messages a failed row refers
    // to, without depending on how the process ends.
    fflush(nullptr);
    return status;
}

void MeasureRow(const PlayOptions& base, DeviceRow* row) {
    PlayOptions options = base;
    options.device = row->device;
    options.width = row->width;
    options.height = row->height;
    std::vector<uint8_t> output;
    // The lambda holds options by reference, which is fine because RunInChild has the outcome, and
    // so is done with it, before this function returns.
    const ChildOutcome outcome =
        RunInChild([&](int fd) { return MeasureInChild(options, fd); }, kMaxChildReport, kChildTimeoutSeconds, &output);
    // Counts as failed until every figure has been read, so each early way out leaves the row
    // marked.
    row->status = -1;
    if (outcome.end != ChildEnd::kExited || outcome.status != 0) return;
    // The bytes from the pipe carry no closing zero, which sscanf needs; the string adds it.
    const std::string text(output.begin(), output.end());
    // Anything but all seven fields, such as an empty or cut-off line, leaves the row failed.
    if (sscanf(text.c_str(), "%zu %lf %lf %lf %lf %lf %d", &row->frames, &row->seconds, &row->median,
               &row->percentile99, &row->mainCpu, &row->allCpu, &row->programs) == 7) {
        row->status = 0;
    }
}

void PrintRows(const std::vector<DeviceRow>& rows) {
    printf("%-10s %-10s %7s %10s %10s %9s %12s %12s %9s\n", "device", "size", "frames", "median ms", "p99 ms",
           "frames/s", "main cpu ms", "all cpu ms", "programs");
    for (const DeviceRow& row : rows) {
        char size[32];
        snprintf(size, sizeof size, "%dx%d", row.width, row.height);
        if (row.status != 0) {
            printf("%-10s %-10s   (failed: see the message above)\n", DeviceName(row.device), size);
            continue;
        }
        // A script that ends before its first frame still counts as measured, with zero frames;
        // dividing by 1 then keeps the per-frame columns finite.
        const double frames = row.frames > 0 ? static_cast<double>(row.frames) : 1.0;
        char programs[16] = "-";  // the reference device compiles nothing
        if (row.device == DeviceKind::Gl) snprintf(programs, sizeof programs, "%d", row.programs);
        printf("%-10s %-10s %7zu %10.3f %10.3f %9.1f %12.3f %12.3f %9s\n", DeviceName(row.device), size, row.frames,
               row.median * kMilliseconds, row.percentile99 * kMilliseconds,
               row.seconds > 0.0 ? static_cast<double>(row.frames) / row.seconds : 0.0,
               row.mainCpu * kMilliseconds / frames, row.allCpu * kMilliseconds / frames, programs);
    }
    printf("(main cpu: processor time of the main thread per frame; all cpu: of every thread; programs: GL\n"
           " programs compiled after the first frame)\n");
}

// Takes --devices LIST and --sizes LIST out of the arguments. 0, or 1 after a message.
int TakeDeviceOptions(int argc, char** argv, std::vector<char*>* rest, std::vector<DeviceKind>* devices,
                      std::vector<std::pair<int32_t, int32_t>>* sizes, bool* overlap) {
    // Argument 0 is passed through untouched, so the remaining arguments keep the layout that
    // ParsePlayOptions reads from index 1.
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && strcmp(argv[i], kOverlapOption) == 0) {
            *overlap = true;
            continue;
        }
        // A list option standing last has no value to take. It stays among the other arguments and
        // is left to ParsePlayOptions.
        const bool listDevices = i > 0 && strcmp(argv[i], kDevicesOption) == 0 && i + 1 < argc;
        const bool listSizes = i > 0 && strcmp(argv[i], kSizesOption) == 0 && i + 1 < argc;
        if (!listDevices && !listSizes) {
            rest->push_back(argv[i]);
            continue;
        }
        std::string list = argv[++i];
        size_t at = 0;
        for (;;) {
            // For "reference,gl" the first comma is at 9, giving "reference"; the search goes on
            // at 10, finds no comma and takes "gl" as the last item. An empty item is not skipped
            // but goes through the same tests as any other.
            const size_t comma = list.find(',', at);
            const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            if (listDevices) {
                DeviceKind device = DeviceKind::Reference;
                if (item == DeviceName(DeviceKind::Gl)) {
                    device = DeviceKind::Gl;
                } else if (item != DeviceName(DeviceKind::Reference)) {
                    return CommandFailed(kBench, "--devices takes reference, gl or both, not '%s'", item.c_str());
                }
                // The vector is shared by all uses of the option, so a device repeated in a second
                // list is refused too. Sizes have no such test: a repeated size is measured again.
                if (std::find(devices->begin(), devices->end(), device) != devices->end()) {
                    return CommandFailed(kBench, "--devices names each device once");
                }
                devices->push_back(device);
            } else {
                int32_t width = 0;
                int32_t height = 0;
                // A ninth size is refused with the same message as one that cannot be read.
                if (!ParseFrameSize(item.c_str(), &width, &height) || sizes->size() >= static_cast<size_t>(kMaxSizes)) {
                    return CommandFailed(kBench, "--sizes takes up to %d sizes WIDTHxHEIGHT separated by commas, not '%s'",
                                         kMaxSizes, item.c_str());
                }
                sizes->push_back({width, height});
            }
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
    }
    return 0;
}

}  // namespace

const char kBenchUsage[] =
    "usage: tessaly bench [--from T0] [--to T1] [--fps N] [--size WxH] [options] [DEMO_DIR]\n"
    "       tessaly bench --devices reference,gl [--sizes WxH,...] [--from T0] [--to T1] [--fps N] [DEMO_DIR]\n"
    "\n"
    "Runs the demo as render does (the same start-up, the same fixed-step clock: the first frame\n"
    "is the time line run to T0, then frame n shows T0 + n/N seconds) without sound and without\n"
    "writing anything, as fast as the machine draws. Then prints on stdout the device, the number\n"
    "of raster threads of the reference device (TESSALY_THREADS=N chooses it; by default one per\n"
    "processor tessaly may run on), the time spent in each effect's drawing (by effect name) and in\n"
    "each post-processing pass, slowest first, the rest of the frame, the median and\n"
    "99th-percentile frame time, the processor time of all threads (a steadier figure than the\n"
    "clock on a busy machine) and of the main thread alone, for the GL device the number of\n"
    "programs it compiled after the first frame (each one a hitch while playing), and as the\n"
    "last line\n"
    "  frames: N  seconds: S  frames/s: F\n"
    "where S is the wall-clock time of the frames (start-up excluded). Use it to find what makes\n"
    "a demo slow; build tessaly optimised (scripts/build.sh) for figures that mean something.\n"
    "\n"
    "With --devices the devices are measured side by side: one fresh run for each device and\n"
    "size, and one table line for each with the frames, the median and 99th-percentile frame\n"
    "time, frames per second, the processor time per frame of the main thread and of all\n"
    "threads, and the GL programs compiled after the first frame.\n"
    "\n"
    "  --from T0      first frame's time (default 0)\n"
    "  --to T1        stop before this time (default: the end of the demo, at most 3600 s)\n"
    "  --fps N        frames per demo second (default 25)\n"
    "  --size WxH     the frames' size (default 640x480); the 640x480 screen fills their\n"
    "                 largest centred 4:3 box, black bars the rest\n"
    "  --stretch      the screen fills the whole frame instead\n"
    "  --devices LIST the devices to measure side by side: reference, gl or reference,gl\n"
    "  --sizes LIST   the sizes of each device's runs (with --devices; default\n"
    "                 640x480,1920x1080,3840x2160, or --size when given)\n"
    "  --overlap      time no sections: to time a section, the device must finish its drawing\n"
    "                 at the section's end, while playing (and with --devices) it may go on\n"
    "                 drawing one section during the next; this gives the frame rate a viewer gets\n"
    TESSALY_DEVICE_OPTION_HELP;

// Returns 0 when everything asked for was measured and 1 after any failure. Arguments are checked
// in full before a device is started or a child is run.
int RunBenchCommand(int argc, char** argv) {
    std::vector<char*> arguments;
    std::vector<DeviceKind> devices;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    bool overlap = false;
    // Must come before ParsePlayOptions, which is given only the arguments left over here.
    if (TakeDeviceOptions(argc, argv, &arguments, &devices, &sizes, &overlap) != 0) return 1;
    PlayOptions options;
    if (ParsePlayOptions(static_cast<int>(arguments.size()), arguments.data(), 1, kAcceptSize | kAcceptRange, kBench,
                         &options) != 0) {
        return 1;
    }
    // Equal times are refused as well.
    if (options.hasTo && options.to <= options.from) return CommandFailed(kBench, "--to must come after --from");
    if (options.trace) SetTraceSink(StderrTraceSink);
    if (!sizes.empty() && devices.empty()) return CommandFailed(kBench, "--sizes goes with --devices");

    if (!devices.empty()) {
        const bool sizeGiven = options.width != PlayOptions{}.width || options.height != PlayOptions{}.height;
        // A list given with the sizes option wins over the single size, and the built-in sizes are
        // used only when neither has filled the list.
        if (sizes.empty() && sizeGiven) sizes.push_back({options.width, options.height});
        if (sizes.empty()) {
            for (const auto& size : kDefaultSizes) sizes.push_back({size.width, size.height});
        }
        std::vector<DeviceRow> rows;
        int status = 0;
        // Sizes form the outer loop so that the devices' rows for one size stand next to each
        // other. Two devices with the three default sizes make six runs, one after another.
        for (const auto& size : sizes) {
            for (DeviceKind device : devices) {
                DeviceRow row{};
                row.device = device;
                row.width = size.first;
                row.height = size.second;
                MeasureRow(options, &row);
                // One failed run does not stop the others; it shows in its row and in the exit
                // status.
                if (row.status != 0) status = 1;
                rows.push_back(row);
            }
        }
        PrintRows(rows);
        return status;
    }

    int status = 0;
    if (OfflineStartUp(options, kBench, AudioOutputKind::Null, nullptr) != 0) {
        status = CommandFailed(kBench, "start-up failed");
    } else {
        BenchRun run;
        const int result = RunFrames(options, !overlap, &run);
        if (result < 0) {
            status = CommandFailed(kBench, "the script stopped with an error");
        } else {
            // Said only when the run reached its bound without an end time from the user, not when
            // the script ended by itself.
            if (result == 1 && !options.hasTo) SayOpenEndReached(kBench);
            PrintReport(options, !overlap, run);
        }
    }
    OfflineShutDown();
    return status;
}
