
/*
 * Renders a demo to a video or to numbered PNGs on a fixed-step clock, independent of how long
 * each frame takes to draw. The render loop steps the script, hands each presented frame to a
 * FrameSink and captures the matching stretch of sound into a WAV file. For video, frames are
 * piped into ffmpeg to make a temporary silent file, and a second ffmpeg run adds the sound. The
 * order at the end matters: shut the demo down, finish the sinks, mux, then delete the temporary
 * files.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/commands/command.h"
#include "app/commands/demo_commands.h"
#include "app/commands/frame_pipe_writer.h"
#include "app/control/demo_control.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "app/commands/png_sequence.h"
#include "platform/base/terminal.h"
#include "platform/base/trace.h"
#include "platform/disk/disk.h"

namespace {

constexpr char kRender[] = "render";
constexpr int kProgressWidth = 40;
constexpr uint32_t kSampleRate = AudioOutput::kMixRate;

// The length test comes first, because the subtraction would wrap around for a text shorter than
// the suffix.
bool EndsWith(const std::string& text, const char* suffix) {
    const size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// A path as one single-quoted shell word.
std::string Quoted(const std::string& path) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The containers render writes through ffmpeg, with the codecs each one is meant for.
struct Container {
    // Compared with its dot and with letter case, so a name ending in .MP4 does not match .mp4.
    const char* extension;
    const char* videoCodec;  // ffmpeg's encoder options, after the input
    const char* audioCodec;
};
constexpr Container kContainers[] = {
    {".mp4", "h264", "-c:a aac -b:a 192k"},
    {".mkv", "h264", "-c:a aac -b:a 192k"},
    {".mov", "h264", "-c:a aac -b:a 192k"},
    {".webm", "vp9", "-c:a libopus -b:a 160k"},
};

// Null means that the path names none of these containers; the caller then treats it as a
// directory or refuses it.
const Container* ContainerOf(const std::string& path) {
    for (const Container& c : kContainers) {
        if (EndsWith(path, c.extension)) return &c;
    }
    return nullptr;
}

// The extension of a path's last name (".avi"), or "" when it has none.
std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot in a folder name or at the start of the last name does not count: a.b/frames and
    // /tmp/.frames both give "", while /tmp/y.avi gives ".avi".
    if (dot == std::string::npos || dot <= nameStart) return "";
    return path.substr(dot);
}

// The shell's own lookup is used, with its output discarded; the exit status is 0 when ffmpeg is
// on the PATH.
bool HaveFfmpeg() { return system("command -v ffmpeg >/dev/null 2>&1") == 0; }

// Samples of the capture output after n frames at fps: 44100 * n / fps.
uint64_t SamplesAfter(uint64_t frames, int32_t fps) { return kSampleRate * frames / static_cast<uint64_t>(fps); }

// On a terminal a bar redrawn in place a few times a second; into a pipe or a log a plain line
// every few seconds, so the log stays readable.
class Progress {
public:
    // The clock starts here, so the first output comes one interval after construction and a very
    // short run in a log prints no progress lines.
    Progress() : terminal_(StderrIsTerminal()), last_(Clock::now()) {}

    // Called after every frame, it returns early until the interval has passed. Here done and
    // total are seconds from the first frame, while time is the demo's own time; a total of 0
    // means the end is unknown.
    void Show(int frames, double done, double total, double time) {
        const Clock::time_point now = Clock::now();
        const double since = std::chrono::duration<double>(now - last_).count();
        if (since < (terminal_ ? kBarSeconds : kLineSeconds)) return;
        last_ = now;
        if (terminal_) {
            DrawBar(frames, done, total, time);
        } else if (total > 0.0) {
            // The fraction is capped at 1 because the last step can land beyond the requested end.
            fprintf(stderr, "tessaly render: %d frames, %.2f s (%d%%)\n", frames, time,
                    static_cast<int>(std::fmin(done / total, 1.0) * 100.0));
        } else {
            fprintf(stderr, "tessaly render: %d frames, %.2f s\n", frames, time);
        }
        fflush(stderr);
    }

    // The bar's last state, ended by a line break.
    void End(int frames, double done, double total, double time) {
        if (!terminal_) return;
        DrawBar(frames, done, total, time);
        fputc('\n', stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr double kBarSeconds = 0.1;
    static constexpr double kLineSeconds = 5.0;

    // The bar when the end time is known, otherwise the frame count and time.
    static void DrawBar(int frames, double done, double total, double time) {
        if (total <= 0.0) {
            fprintf(stderr, "\r%6d frames %8.2f s", frames, time);
        } else {
            const double fraction = std::fmin(done / total, 1.0);
            // Filled and empty parts add up to kProgressWidth: a fraction of 0.5 prints 20 marks
            // from the literal and pads with 20 blanks. The literal must hold at least
            // kProgressWidth marks, so the two change together.
            const int filled = static_cast<int>(fraction * kProgressWidth);
            fprintf(stderr, "\r[%.*s%*s] %3d%% %8.2f s", filled, "########################################",
                    kProgressWidth - filled, "", static_cast<int>(fraction * 100.0), time);
        }
        fflush(stderr);
    }

    bool terminal_;
    Clock::time_point last_;
};

// Where the frames go: numbered PNGs in a directory, or raw pixels into ffmpeg.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Takes the frame the presenter holds now. False means that the run should stop, which the
    // render loop does at once.
    virtual bool Write(const D3DOutput::HeadlessPresenter& frames, int index) = 0;
};

class PngDirectorySink final : public FrameSink {
public:
    explicit PngDirectorySink(std::string directory)
        : writer_(std::move(directory), PngSequenceWriter::DefaultWorkers()) {}
    bool Write(const D3DOutput::HeadlessPresenter& frames, int index) override {
        // Add copies the pixels before it returns, so the presenter may overwrite its buffer with
        // the next frame.
        return writer_.Add(frames.Pixels().data(), frames.Width(), frames.Height(), index);
    }
    // -1 when every frame was written, else the first that was not.
    int32_t Finish() { return writer_.Finish(); }

private:
    PngSequenceWriter writer_;
};

class FfmpegSink final : public FrameSink {
public:
    FfmpegSink(std::string videoPath, const PlayOptions& options, const Container& container)
        : videoPath_(std::move(videoPath)),
          fps_(options.fps),
          crf_(options.crf),
          preset_(options.preset),
          vp9_(strcmp(container.videoCodec, "vp9") == 0) {}
    // Covers an exit without an explicit Finish. After one, pipe_ is null and this does nothing.
    ~FfmpegSink() override { Finish(); }
    bool Write(const D3DOutput::HeadlessPresenter& frames, int) override {
        // ffmpeg is started by the first frame, because the raw video carries no header and the
        // command line must state the frame size, which is taken from the presenter.
        if (!pipe_) {
            char encoder[256];
            // VP9 has no x264 presets; its quickest good-quality setting stands in for them.
            if (vp9_) {
                // In libvpx-vp9 a bit rate of 0 together with -crf selects constant quality;
                // without it the rate would act as a limit.
                snprintf(encoder, sizeof encoder, "-c:v libvpx-vp9 -crf %d -b:v 0 -row-mt 1 -deadline good -cpu-used 4",
                         crf_);
            } else {
                snprintf(encoder, sizeof encoder, "-c:v libx264 -preset %s -crf %d", preset_.c_str(), crf_);
            }
            char command[8192];
            // The input is read from standard input, which is the pipe. The frame rate stands
            // before -i because it describes the incoming frames. The path is quoted as it passes
            // through a shell.
            snprintf(command, sizeof command,
                     "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgra -s %dx%d -r %d -i - %s -pix_fmt yuv420p %s",
                     frames.Width(), frames.Height(), fps_, encoder, Quoted(videoPath_).c_str());
            pipe_ = popen(command, "w");
            if (!pipe_) return false;
            writer_ = std::make_unique<FramePipeWriter>(pipe_);
        }
        // ARGB words in memory order are the bytes B, G, R, A on this little-endian machine.
        const auto& pixels = frames.Pixels();
        return writer_->Add(pixels.data(), pixels.size());
    }
    bool Finish() {
        // Without a pipe there was no frame, or it was closed before; neither counts as a failure
        // here.
        if (!pipe_) return true;
        // The writer must be finished and gone before the pipe closes, since its thread writes to
        // the same FILE. Then pclose signals the end of input, waits for ffmpeg to exit and
        // returns its status, so an encoding error that appears late is still noticed.
        const bool written = writer_->Finish();
        writer_.reset();
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        return written && status == 0;
    }

private:
    std::string videoPath_;
    int fps_;
    int crf_;
    std::string preset_;  // one of the encoder's names, checked with the options
    bool vp9_;
    FILE* pipe_ = nullptr;
    std::unique_ptr<FramePipeWriter> writer_;  // feeds pipe_ from a thread of its own
};

}  // namespace

const char kRenderUsage[] =
    "usage: tessaly render [--from T0] [--to T1] [--fps N] [--size WxH] [options] --out OUT [DEMO_DIR]\n"
    "\n"
    "Renders the demo offline on a fixed-step clock: the first frame is the time line run to T0,\n"
    "then frame n shows T0 + n/N seconds, for every n with T0 + n/N < T1. The music is mixed in\n"
    "step: 44100 * n / N samples after n frames. Stops at T1 or at the script's end; without\n"
    "--to, a demo that has not ended by 3600 s (one hour) stops there and says so. Progress\n"
    "goes to stderr: a bar on a terminal, a line every few seconds in a pipe or a log. PNGs\n"
    "are compressed on one thread per core; videos are in yuv420p.\n"
    "\n"
    "  --out OUT      a video through ffmpeg (.mp4, .mkv or .mov: H.264 and AAC; .webm: VP9\n"
    "                 and Opus), or a directory that receives frame_000000.png,\n"
    "                 frame_000001.png ... and audio.wav\n"
    "  --from T0      first frame's time (default 0)\n"
    "  --to T1        stop before this time (default: the end of the demo, at most 3600 s)\n"
    "  --fps N        frames per second (default 25)\n"
    "  --size WxH     the frames' size (default 640x480); the 640x480 screen fills their\n"
    "                 largest centred 4:3 box, black bars the rest\n"
    "  --stretch      the screen fills the whole frame instead\n"
    "  --crf N        video quality, 0 (lossless) to 51 (default 18: differences hard to see)\n"
    "  --preset NAME  video encoder speed: ultrafast, superfast, veryfast (default), faster,\n"
    "                 fast, medium, slow, slower, veryslow, placebo; slower ones make smaller\n"
    "                 files of the same quality\n"
    TESSALY_DEVICE_OPTION_HELP;

// Checks the options and the output first, so that mistakes are reported before the demo starts.
// From the start-up on, failures are kept in status instead of returned, so that shutdown and
// clean-up still run. The first failure recorded decides the message; later steps test status
// before adding theirs.
int RunRenderCommand(int argc, char** argv) {
    PlayOptions options;
    const uint32_t accepted = kAcceptSize | kAcceptOut | kAcceptRange | kAcceptEncoder;
    if (ParsePlayOptions(argc, argv, 1, accepted, kRender, &options) != 0) return 1;
    if (options.out.empty()) return CommandFailed(kRender, "--out OUT is required");
    if (options.hasTo && options.to <= options.from) return CommandFailed(kRender, "--to must come after --from");
    if (options.trace) SetTraceSink(StderrTraceSink);

    // Made absolute now, because the start-up changes into the demo directory and a relative path
    // would then point elsewhere.
    const std::string out = AbsoluteDiskPath(options.out);
    const Container* container = ContainerOf(out);
    const bool video = container != nullptr;
    // A name with another extension would silently become a folder of PNGs (y.avi/).
    if (!video && GetDiskEntryKind(out.c_str()) != DiskEntryKind::Directory && !ExtensionOf(out).empty()) {
        return CommandFailed(kRender, "cannot write %s videos: give a .mp4, .mkv, .mov or .webm file, or a directory",
                             ExtensionOf(out).c_str());
    }
    std::string workDirectory;
    std::string wavPath;
    if (video) {
        if (!HaveFfmpeg()) return CommandFailed(kRender, "ffmpeg is not installed (apt-get install ffmpeg)");
        if (!MakeTemporaryDiskDirectory("/tmp/tessaly-render-", &workDirectory)) {
            return CommandFailed(kRender, "cannot make a temporary directory");
        }
        wavPath = workDirectory + "/audio.wav";
    } else {
        if (!MakeDiskDirectory(out.c_str())) {
            return CommandFailed(kRender, "cannot make the directory %s", out.c_str());
        }
        wavPath = out + "/audio.wav";
    }
    // The intermediate file is Matroska whichever container was asked for, as the mux copies its
    // video stream unchanged. For PNG output this path is not used.
    const std::string videoOnly = workDirectory + "/video.mkv";
    std::unique_ptr<FfmpegSink> ffmpeg = video ? std::make_unique<FfmpegSink>(videoOnly, options, *container) : nullptr;
    std::unique_ptr<PngDirectorySink> pngs = video ? nullptr : std::make_unique<PngDirectorySink>(out);
    // Exactly one of the two sinks exists, and the loop sees just the common interface. The typed
    // pointers stay because their Finish results differ.
    FrameSink* sink = ffmpeg ? static_cast<FrameSink*>(ffmpeg.get()) : pngs.get();
    Progress progress;

    int status = 0;
    int written = 0;
    int32_t failedFrame = -1;
    if (OfflineStartUp(options, kRender, AudioOutputKind::Capture, wavPath.c_str()) != 0) {
        status = CommandFailed(kRender, "start-up failed");
    } else {
        // A span of 0 tells Progress that the length is unknown, even though the open-ended run
        // has a limit in end.
        const double span = options.hasTo ? static_cast<double>(options.to - options.from) : 0.0;
        const double end = OfflineEndTime(options);
        double step = 0.0;
        // Brings the time line to the first frame's time. A result of 1 means the script goes on,
        // a negative one is an error, and another value ends the run without one.
        int result = DemoControl::RunToTime(options.from);
        for (uint64_t n = 0; result == 1; ++n) {
            // The frame on show is written before the clock advances, so the picture at T0 becomes
            // frame 0.
            if (!sink->Write(OfflineFrames(), written)) {
                failedFrame = written;
                break;
            }
            ++written;
            // Taking the difference of two running totals keeps rounding from adding up. At 24 fps
            // a frame lasts 1837.5 samples: the first gets 1837, the second 1838, and after two
            // the total is exactly 3675.
            AudioOutput::CaptureFrames(static_cast<uint32_t>(SamplesAfter(n + 1, options.fps) - SamplesAfter(n, options.fps)));
            // Computed from the frame count rather than by adding a step each time, so long runs
            // do not drift.
            step = static_cast<double>(n + 1) / options.fps;
            const double time = static_cast<double>(options.from) + step;
            progress.Show(written, step, span, time);
            // The end itself is not drawn. From 0 to 1 at 25 fps, frame 24 shows 0.96 s; the next
            // time is 1.0, so the loop stops with 25 frames written.
            if (time >= end) break;
            result = DemoControl::Frame(static_cast<float>(time));
        }
        progress.End(written, step, span, static_cast<double>(options.from) + step);
        if (result < 0) status = CommandFailed(kRender, "the script stopped with an error");
        // The result is still 1 when the loop was left by a break. With failed writes ruled out,
        // that means the time limit was reached.
        if (result == 1 && !options.hasTo && failedFrame < 0) SayOpenEndReached(kRender);
    }
    // Runs after a failed start-up as well, and comes before the mux reads audio.wav.
    OfflineShutDown();
    if (pngs) {
        // The workers name the first frame they could not write, which may come before the one
        // that was refused, or surface only after the last frame was queued.
        const int32_t failed = pngs->Finish();
        if (failed >= 0) failedFrame = failed;
    }
    if (failedFrame >= 0 && status == 0) status = CommandFailed(kRender, "cannot write frame %d", failedFrame);
    // Finish stands before the status test so that ffmpeg is closed even when an earlier step
    // failed; just the message is held back.
    if (ffmpeg && !ffmpeg->Finish() && status == 0) status = CommandFailed(kRender, "ffmpeg could not encode the frames");
    // The encoder closes its file before the music is muxed in.
    ffmpeg.reset();
    pngs.reset();
    // With no frames written ffmpeg was never started, so there is no silent video to add sound
    // to.
    if (video && status == 0 && written > 0) {
        const std::string command = "ffmpeg -loglevel error -y -i " + Quoted(videoOnly) + " -i " + Quoted(wavPath) +
                                    " -c:v copy " + container->audioCodec + " " + Quoted(out);
        if (system(command.c_str()) != 0) status = CommandFailed(kRender, "ffmpeg could not write %s", out.c_str());
    }
    // The temporary files go after failures too, and before their folder.
    if (video) {
        remove(videoOnly.c_str());
        remove(wavPath.c_str());
        RemoveDiskDirectory(workDirectory.c_str());
    }
    if (status == 0) fprintf(stderr, "tessaly render: %d frames to %s\n", written, out.c_str());
    return status;
}
