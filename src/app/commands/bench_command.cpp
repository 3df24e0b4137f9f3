#include <algorithm>
#include <chrono>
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
#include "platform/base/trace.h"
#include "platform/reference/reference.h"

namespace {

constexpr char kBench[] = "bench";
constexpr double kMilliseconds = 1000.0;
constexpr double kPercent = 100.0;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One table of sections of a kind, slowest first.
double PrintSections(SectionTiming::Kind kind, const char* heading, size_t frames, double runSeconds) {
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
        printf("  %-26s %10.2f %10.3f %6.1f%%\n", row.name, row.seconds * kMilliseconds,
               row.seconds * kMilliseconds / static_cast<double>(frames), kPercent * row.seconds / runSeconds);
        sum += row.seconds;
    }
    return sum;
}

void PrintReport(const PlayOptions& options, const std::vector<double>& frameSeconds, double runSeconds,
                 double cpuSeconds) {
    const size_t frames = frameSeconds.size();
    printf("tessaly bench: %zu frames at %dx%d, %d frames per demo second, from %.3f s\n", frames, options.width,
           options.height, options.fps, static_cast<double>(options.from));
    printf("raster threads: %d (TESSALY_THREADS chooses)\n", D3DReference::RasterThreadCount());
    if (frames > 0 && runSeconds > 0.0) {
        double drawn = PrintSections(SectionTiming::Kind::kEffect, "effect (Render)", frames, runSeconds);
        drawn += PrintSections(SectionTiming::Kind::kPostPass, "post-processing pass", frames, runSeconds);
        double framesTotal = 0.0;
        for (double seconds : frameSeconds) framesTotal += seconds;
        const double rest = std::max(framesTotal - drawn, 0.0);
        printf("%-28s %10.2f %10.3f %6.1f%%\n", "rest of the frame", rest * kMilliseconds,
               rest * kMilliseconds / static_cast<double>(frames), kPercent * rest / runSeconds);
        printf("  (script, clears, status line, present; the first frame's catch-up to the start time)\n");
        const FrameTimeSummary summary = SummariseFrameTimes(frameSeconds);
        printf("frame time: median %.3f ms  99th percentile %.3f ms\n", summary.median * kMilliseconds,
               summary.percentile99 * kMilliseconds);
        // On a busy machine the wall clock says more about the neighbours than about the demo.
        printf("processor time of all threads: %.3f s, %.3f ms per frame\n", cpuSeconds,
               cpuSeconds * kMilliseconds / static_cast<double>(frames));
    }
    const double rate = runSeconds > 0.0 ? static_cast<double>(frames) / runSeconds : 0.0;
    printf("frames: %zu  seconds: %.3f  frames/s: %.1f\n", frames, runSeconds, rate);
}

}  // namespace

const char kBenchUsage[] =
    "usage: tessaly bench [--from T0] [--to T1] [--fps N] [--size WxH] [options] [DEMO_DIR]\n"
    "\n"
    "Runs the demo as render does (the same start-up, the same fixed-step clock: the first frame\n"
    "is the time line run to T0, then frame n shows T0 + n/N seconds) without sound and without\n"
    "writing anything, as fast as the machine draws. Then prints on stdout the number of raster\n"
    "threads (TESSALY_THREADS=N chooses it; by default one per processor tessaly may run on),\n"
    "the time spent in each effect's drawing (by effect name) and in each post-processing pass,\n"
    "slowest first, the rest of the frame, the median and 99th-percentile frame time, the\n"
    "processor time of all threads (a steadier figure than the clock on a busy machine), and\n"
    "as the last line\n"
    "  frames: N  seconds: S  frames/s: F\n"
    "where S is the wall-clock time of the frames (start-up excluded). Use it to find what makes\n"
    "a demo slow; build tessaly optimised (scripts/build.sh) for figures that mean something.\n"
    "\n"
    "  --from T0      first frame's time (default 0)\n"
    "  --to T1        stop before this time (default: the end of the demo, at most 3600 s)\n"
    "  --fps N        frames per demo second (default 25)\n"
    "  --size WxH     the frames' size (default 640x480); the 640x480 screen fills their\n"
    "                 largest centred 4:3 box, black bars the rest\n"
    "  --stretch      the screen fills the whole frame instead\n";

int RunBenchCommand(int argc, char** argv) {
    PlayOptions options;
    if (ParsePlayOptions(argc, argv, 1, kAcceptSize | kAcceptRange, kBench, &options) != 0) return 1;
    if (options.hasTo && options.to <= options.from) return CommandFailed(kBench, "--to must come after --from");
    if (options.trace) SetTraceSink(StderrTraceSink);

    int status = 0;
    if (OfflineStartUp(options, kBench, AudioOutputKind::Null, nullptr) != 0) {
        status = CommandFailed(kBench, "start-up failed");
    } else {
        std::vector<double> frameSeconds;
        FrameProfile::Start();
        const std::clock_t cpuStart = std::clock();
        const Clock::time_point runStart = Clock::now();
        Clock::time_point frameStart = runStart;
        const double end = OfflineEndTime(options);
        int result = DemoControl::RunToTime(options.from);
        // The same steps as render: frame n + 1 at T0 + (n + 1) / N until T1 or the end.
        for (uint64_t n = 0; result == 1; ++n) {
            frameSeconds.push_back(SecondsSince(frameStart));
            const double time = static_cast<double>(options.from) + static_cast<double>(n + 1) / options.fps;
            if (time >= end) break;
            frameStart = Clock::now();
            result = DemoControl::Frame(static_cast<float>(time));
        }
        const double runSeconds = SecondsSince(runStart);
        const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        FrameProfile::Stop();
        if (result < 0) {
            status = CommandFailed(kBench, "the script stopped with an error");
        } else {
            if (result == 1 && !options.hasTo) SayOpenEndReached(kBench);
            PrintReport(options, frameSeconds, runSeconds, cpuSeconds);
        }
    }
    OfflineShutDown();
    return status;
}
