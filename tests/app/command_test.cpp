// The frame and check commands end to end on small demos made here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/demo_fixture.h"

namespace {

// The arguments go into the command line as one string without quoting, so a space separates two
// arguments and a path containing one would be split.
RunResult Tessaly(const std::string& arguments) { return RunCommand(TessalyBinary() + " " + arguments); }

// One demo that cannot start. A null extraFile means that nothing is added to it, and withFont set
// to false leaves out the debug font that start-up needs.
struct StartUpFailure {
    const char* name;
    const char* script;     // null: no script file at all
    bool withFont;
    const char* extraFile;  // relative path written with extraContent
    const char* extraContent;
    std::vector<const char*> messages;  // in the order they must appear
};

class StartUpFailureTest : public testing::TestWithParam<StartUpFailure> {};

// Runs check on a demo that fails before its time line can be walked. The messages are compared in
// order because a failure is reported from the inside out: first the cause, then each stage of
// start-up that gave up because of it.
TEST_P(StartUpFailureTest, ShowsItsMessagesAndFails) {
    const StartUpFailure& c = GetParam();
    TestDemo demo(c.script ? c.script : "", c.withFont);
    // The demo is built with an empty script and the file is then taken away, so the rest of the
    // folder is in place and the script is the one thing missing.
    if (!c.script) std::filesystem::remove(demo.Path() + "/data/script.txt");
    if (c.extraFile) demo.Write(c.extraFile, c.extraContent);
    const RunResult r = Tessaly("check " + demo.Path());
    EXPECT_EQ(r.status, 1) << r.output;
    // Each search starts where the previous message was found, which is what checks the order. A
    // missing message leaves the position alone, so the ones after it are still judged and one gap
    // does not make them all fail.
    size_t at = 0;
    for (const char* message : c.messages) {
        const size_t found = r.output.find(message, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << message << "\n" << r.output;
        if (found != std::string::npos) at = found;
    }
    // Searched from the start of the output, since this closing line is common to all the cases
    // and its place among the messages is not what is being tested.
    EXPECT_NE(r.output.find("tessaly check: SmAppInit() Failed"), std::string::npos) << r.output;
}

// Most cases end in "Failed to load script", also when the cause is the font, a shader or the
// texts file, since those are met while the script is being loaded. EffectLoadFails gets past that
// stage and ends in "Failed to preload fx" instead. The broken shader and texts files each leave
// an element unclosed, so the parser runs out of input.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailureTest,
    testing::Values(
        StartUpFailure{"NoScript", nullptr, true, nullptr, nullptr,
                       {"has no data/script.txt and no data.dat: it is not a demo directory",
                        "tessaly check: File not found Data/script.txt", "tessaly check: Error loading script",
                        "tessaly check: Failed to load script"}},
        StartUpFailure{"UnknownCommand", "FXBOGUS\r\n", true, nullptr, nullptr,
                       {"data/script.txt:1: FXBOGUS : Unexpected script command", "data/script.txt:1: Error parsing script. Quitting",
                        "tessaly check: Error loading script", "tessaly check: Failed to load script"}},
        StartUpFailure{"UnknownEffect", "FXSTART NOBODY\r\n", true, nullptr, nullptr,
                       {"data/script.txt:1: NOBODY : Referenced effect doesn't exist", "tessaly check: Error loading script"}},
        StartUpFailure{"NoDebugFont", "", false, nullptr, nullptr,
                       {"tessaly check: Error initializing debug text. Have you textures/DEBUG_00.TGA?",
                        "tessaly check: Error initiating demo infrastructure", "tessaly check: Failed to load script"}},
        StartUpFailure{"BrokenShader", "", true, "data/shaders/broken.txt", "<SHADER NAME=\"X\"><PASS",
                       {"tessaly check: Error parsing shaders", "tessaly check: Error initiating demo infrastructure",
                        "tessaly check: Failed to load script"}},
        StartUpFailure{"BrokenTextsFile", "", true, "data/texts/text.txt", "<TEXT><ID>\"A\"</ID>",
                       {"data/texts/text.txt: Error loading data/texts/text.txt", "tessaly check: Error initiating demo infrastructure",
                        "tessaly check: Failed to load script"}},
        StartUpFailure{"EffectLoadFails", "FXLOAD MP301 MP3 missing.mp3\r\n", true, nullptr, nullptr,
                       {"data/script.txt:1: Error file not found data/Music/MISSING.MP3", "tessaly check: Failed to preload fx"}}),
    [](const testing::TestParamInfo<StartUpFailure>& info) { return std::string(info.param.name); });

// A track started without an FXLOAD plays nothing, which the check reports; this demo only waits.
TEST(CheckCommand, PassesOnAGoodDemo) {
    TestDemo demo("FXLAYER TRACK01 3\r\nWAIT 1\r\n");
    const RunResult r = Tessaly("check " + demo.Path());
    EXPECT_EQ(r.status, 0) << r.output;
}

// The same demo is checked twice with a texts file added in between. The first run shows that its
// absence is mentioned in the trace but is no failure; the second shows that the mention goes away
// once the file is there.
TEST(CheckCommand, ADemoWithoutTextsStartsAndAGoodTextsFileLoads) {
    TestDemo demo("FXLAYER TRACK01 3\r\nWAIT 1\r\n");
    RunResult r = Tessaly("--trace check " + demo.Path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("No texts file data/texts/text.txt"), std::string::npos) << r.output;
    demo.Write("data/texts/text.txt", "<TEXT><ID>\"HELLO\"</ID><DATA>\"HI\"</DATA></TEXT>");
    r = Tessaly("--trace check " + demo.Path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("No texts file"), std::string::npos) << r.output;
}

// The folder itself is absent here, unlike in AFolderThatIsNoDemoIsSaidFirst, where it can be
// entered but holds no demo.
TEST(CheckCommand, MissingDirectoryFails) {
    const RunResult r = Tessaly("check /nonexistent/tessaly-demo");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot enter the demo directory"), std::string::npos) << r.output;
}

// Checks the size without decoding the picture. A PNG starts with an 8-byte signature that has
// "PNG" at bytes 1 to 3; the IHDR chunk's length and type take 8 more, so the width is at byte 16
// and the height at byte 20.
TEST(FrameCommand, WritesThePngOfTheFrame) {
    TestDemo demo("FXSTART TRACK01\r\nSYNCTIME 10\r\n");
    const std::string png = demo.Path() + "/out.png";
    const RunResult r = Tessaly("frame --time 2 --size 320x240 --out " + png + " " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream file(png, std::ios::binary);
    // Filled with zeros beforehand, so that a missing or short file fails the comparison with
    // "PNG" and the indexing below stays inside the string.
    std::string header(24, '\0');
    file.read(header.data(), 24);
    ASSERT_EQ(header.substr(1, 3), "PNG");
    // PNG stores numbers with the highest byte first. The casts keep a byte of 0x80 or more from
    // being sign-extended when char is signed. A width of 320 is stored as 0, 0, 1, 64, which
    // gives 256 + 64.
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) | (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 240);
}

// The script's last time is 1 s and the frame is asked for at 5 s, so there is nothing left to
// draw. The message repeats the requested time with three decimals.
TEST(FrameCommand, FailsWhenTheDemoHasEnded) {
    TestDemo demo("FXSTART TRACK01\r\nSYNCTIME 1\r\nFXSTOP TRACK01\r\n");
    const RunResult r = Tessaly("frame --time 5 --out " + demo.Path() + "/out.png " + demo.Path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("the demo has ended by 5.000 s"), std::string::npos) << r.output;
}

// Reads the order of the run from the trace. Each RunToTime call leaves a line there, and the
// positions of those lines in the output stand for the order in which the calls were made.
TEST(FrameCommand, StartUpRunsTheTimeLineToMinusOneAndZeroThenToTheTime) {
    TestDemo demo("FXSTART TRACK01\r\nSYNCTIME 2\r\nFXSTART TRACK02\r\nSYNCTIME 10\r\n");
    const RunResult r = Tessaly("frame --trace --time 3 --out " + demo.Path() + "/out.png " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t minusOne = r.output.find("DemoControl::RunToTime(-1.000000)");
    const size_t zero = r.output.find("DemoControl::RunToTime(0.000000)");
    const size_t three = r.output.find("DemoControl::RunToTime(3.000000)");
    // The three positions must be real before they are compared: npos is the largest size_t, so a
    // missing last line would still pass as coming after the others.
    ASSERT_NE(minusOne, std::string::npos) << r.output;
    ASSERT_NE(zero, std::string::npos);
    ASSERT_NE(three, std::string::npos);
    EXPECT_LT(minusOne, zero);
    EXPECT_LT(zero, three);
    // Before 3 s TRACK02 never started; at 3 s the catch-up passes the SYNCTIME and starts it.
    EXPECT_EQ(r.output.find("FXSTART TRACK02"), r.output.find("FXSTART TRACK02", three));
    // Needed beside the comparison above, which also holds when both searches find nothing and
    // return npos.
    EXPECT_NE(r.output.find("FXSTART TRACK02", three), std::string::npos) << r.output;
}

// In turn: no --time, no --out, a width of 0 (0x5 is width 0 by height 5, not a hexadecimal
// number), a time that is no number and an unsupported depth. No demo folder is made, since the
// command must complain about its options under its own name.
TEST(FrameCommand, RejectsBadOptions) {
    for (const char* args : {"frame --out x.png", "frame --time 1", "frame --time 1 --size 0x5 --out x.png",
                             "frame --time abc --out x.png", "frame --time 1 --bits 24 --out x.png"}) {
        const RunResult r = Tessaly(args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.output.find("tessaly frame:"), std::string::npos) << args << "\n" << r.output;
    }
}

// The words are listed by hand, so a new command or option is covered once it is added here. The
// second loop asks each command for its own help, which must succeed without a demo folder.
TEST(HelpText, DescribesEveryCommand) {
    const RunResult r = Tessaly("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"frame", "render", "check", "pack", "image", "--windowed", "--fullscreen", "--bits",
                             "--antialias", "--high-detail", "--textures32", "--resolution", "--start"}) {
        EXPECT_NE(r.output.find(word), std::string::npos) << word;
    }
    for (const char* command : {"frame", "render", "check"}) {
        const RunResult help = Tessaly(std::string(command) + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.output.find(std::string("usage: tessaly ") + command), std::string::npos);
    }
}

}  // namespace

namespace {

// Frames of a WAV file written by the capture output (16-bit stereo).
long WavFrames(const std::string& path) {
    // Opened at its end, so the position is the file's size. Of that, 44 bytes are the header and
    // each frame takes 4, two channels of 2 bytes: 176444 bytes make 44100 frames. For a file that
    // cannot be opened tellg gives -1, which falls under 44 and returns -1.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const long size = static_cast<long>(file.tellg());
    return size < 44 ? -1 : (size - 44) / 4;
}

int CountFrames(const std::string& directory) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        // The comparison adds 1 or 0. Counting by extension leaves out audio.wav, which the render
        // command writes to the same folder.
        count += entry.path().extension() == ".png";
    }
    return count;
}

TEST(RenderCommand, FixedStepFramesAndExactlyTheirSamples) {
    TestDemo demo("FXSTART TRACK01\r\nSYNCTIME 100\r\n");
    const std::string out = demo.Path() + "/frames";
    const RunResult r = Tessaly("render --from 0.5 --to 1.5 --fps 10 --size 64x48 --out " + out + " " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    // Frames at 0.5, 0.6, ... 1.4: ten of them, and 44100 * 10 / 10 samples.
    EXPECT_EQ(CountFrames(out), 10);
    // Files are numbered from 0 at the first frame rendered, whatever --from is, so the tenth and
    // last is 000009.
    EXPECT_TRUE(std::filesystem::exists(out + "/frame_000009.png"));
    EXPECT_EQ(WavFrames(out + "/audio.wav"), 44100);
    EXPECT_NE(r.output.find("tessaly render: 10 frames"), std::string::npos) << r.output;
}

// Without --from and --to the render starts at 0 and the script's last SYNCTIME sets the end.
TEST(RenderCommand, StopsAtTheEndOfTheScript) {
    TestDemo demo("FXSTART TRACK01\r\nSYNCTIME 1\r\n");
    const std::string out = demo.Path() + "/frames";
    const RunResult r = Tessaly("render --fps 4 --size 32x24 --out " + out + " " + demo.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    // 0, 0.25, 0.5, 0.75 draw; at 1.0 the script has ended.
    EXPECT_EQ(CountFrames(out), 4);
    // The sound is as long as the frames drawn: four at 4 fps are one second, 44100 * 4 / 4
    // samples.
    EXPECT_EQ(WavFrames(out + "/audio.wav"), 44100);
}

TEST(RenderCommand, MakesAVideoWithSoundThroughFfmpeg) {
    // Both programs are needed, ffmpeg to make the files and ffprobe to read them back, so the
    // test is skipped when either is absent.
    if (RunCommand("command -v ffmpeg && command -v ffprobe").status != 0) GTEST_SKIP() << "ffmpeg is not installed";
    TestDemo demo("FXSTART TRACK01\r\nSYNCTIME 100\r\n");
    // The container is chosen by the extension, each with the codecs it is meant for, as ffprobe
    // reads them back.
    struct Case {
        const char* name;
        const char* format;  // ffprobe's format_name and, for the QuickTime family, its brand
        const char* video;
        const char* audio;
    };
    const Case cases[] = {
        {"out.mkv", "format,\"matroska,webm\"", "h264", "aac"},
        {"out.mp4", "format,\"mov,mp4,m4a,3gp,3g2,mj2\",isom", "h264", "aac"},
        {"out.mov", "format,\"mov,mp4,m4a,3gp,3g2,mj2\",qt", "h264", "aac"},
        {"out.webm", "format,\"matroska,webm\"", "vp9", "opus"},
    };
    for (const Case& c : cases) {
        const std::string video = demo.Path() + "/" + c.name;
        const RunResult r = Tessaly("render --to 1 --fps 20 --size 64x48 --out " + video + " " + demo.Path());
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.output;
        // With -count_frames ffprobe decodes the video and counts what it finds, so the number
        // does not rest on what the header claims. In its csv rows the codec's name comes before
        // the stream's type, whatever order they are asked for in.
        const RunResult probe = RunCommand(
            "ffprobe -v error -count_frames -show_entries "
            "stream=codec_type,codec_name,nb_read_frames:format=format_name:format_tags=major_brand "
            "-of csv " + video);
        // One second at 20 fps must give exactly the 20 frames that end the row. The audio row is
        // compared without a count, because its number of frames depends on the codec.
        EXPECT_NE(probe.output.find(std::string("stream,") + c.video + ",video,20"), std::string::npos)
            << c.name << "\n" << probe.output;
        EXPECT_NE(probe.output.find(std::string("stream,") + c.audio + ",audio"), std::string::npos)
            << c.name << "\n" << probe.output;
        // The format's name contains commas, so csv puts it in quotation marks. Files of the
        // QuickTime family share one name and are told apart by the brand after it; .mkv and .webm
        // share one without a brand, so there the codecs checked above make the difference.
        EXPECT_NE(probe.output.find(c.format), std::string::npos)
            << c.name << "\n" << probe.output;
    }
}

// The output is either a video, chosen by its extension, or a folder of PNGs. A path that does not
// exist and has an extension outside the list must be refused, not quietly taken as the name of a
// new folder.
TEST(RenderCommand, RefusesAVideoExtensionItCannotWrite) {
    TestDemo demo("SYNCTIME 100\r\n");
    const std::string out = demo.Path() + "/y.avi";
    const RunResult r = Tessaly("render --to 1 --fps 5 --size 64x48 --out " + out + " " + demo.Path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("cannot write .avi videos: give a .mp4, .mkv, .mov or .webm file, or a directory"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(out)) << "no PNG folder called y.avi";
    // An existing folder takes PNGs whatever its name.
    std::filesystem::create_directories(demo.Path() + "/frames.v2");
    // The folder is made beforehand, and that is what settles the question: ".v2" is no video
    // extension either, yet an existing folder is accepted.
    EXPECT_EQ(Tessaly("render --to 0.4 --fps 5 --size 64x48 --out " + demo.Path() + "/frames.v2 " + demo.Path()).status,
              0);
    EXPECT_TRUE(std::filesystem::exists(demo.Path() + "/frames.v2/frame_000000.png"));
}

// The first range ends before it starts; the second call leaves out --out. No demo is given in
// either, so just the failing status is compared, not a message.
TEST(RenderCommand, RefusesAnEmptyRangeAndAMissingOut) {
    EXPECT_NE(Tessaly("render --from 2 --to 1 --out x").status, 0);
    EXPECT_NE(Tessaly("render --from 2").status, 0);
}

}  // namespace

namespace {

// The variables are removed for this one command, so the test gives the same result on a desktop
// as on a machine without a screen; SDL_VIDEODRIVER goes too, since it could select a driver that
// needs no display. The status of 255 differs from the 1 of a missing demo folder and the 2 of an
// unknown command.
TEST(Play, WithoutADisplaySaysSoBeforeAnyWindow) {
    TestDemo demo("SYNCTIME 100\r\n");
    const RunResult r =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + TessalyBinary() + " " + demo.Path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("no display to open a window on"), std::string::npos) << r.output;
}

// A folder that is no demo is named as such before the start-up messages that follow from it.
TEST(CheckCommand, AFolderThatIsNoDemoIsSaidFirst) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tessaly-not-a-demo-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "pictures");
    const RunResult r = Tessaly("check " + folder.string());
    // Removed before the first assertion, because a failing ASSERT leaves the test at once and
    // would leave the folder behind.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.status, 1);
    const size_t said = r.output.find(folder.string() + " has no data/script.txt and no data.dat");
    const size_t font = r.output.find("Error initializing debug text. Have you textures/DEBUG_00.TGA?");
    ASSERT_NE(said, std::string::npos) << r.output;
    ASSERT_NE(font, std::string::npos) << r.output;
    // The order is the point: a missing debug font follows from the folder being no demo, and
    // shown first it would send the reader after the wrong problem.
    EXPECT_LT(said, font) << r.output;
}

// Covers a missing letter (rendr, chek), two swapped letters (benhc) and extra ones (unpack). A
// word with no near match, such as convert, is pointed to --help without a guess. The --trace case
// shows that the command is still found after an option, and what follows the word makes no
// difference.
TEST(Program, AMistypedCommandIsNamedWithTheNearestOne) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"rendr mydemo", "tessaly: unknown command 'rendr' (did you mean 'render'?)"},
        {"chek", "tessaly: unknown command 'chek' (did you mean 'check'?)"},
        {"--trace benhc x", "tessaly: unknown command 'benhc' (did you mean 'bench'?)"},
        {"unpack data.dat out", "tessaly: unknown command 'unpack' (did you mean 'pack'?)"},
        {"convert in.txt out", "tessaly: unknown command 'convert' (see tessaly --help)"},
    };
    for (const Case& c : cases) {
        const RunResult r = Tessaly(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
    }
    // A folder of that name is a demo to play, whatever it is called.
    const RunResult folder = RunCommand("cd " + std::filesystem::temp_directory_path().string() +
                                        " && mkdir -p rendr && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                        TessalyBinary() + " rendr; rmdir rendr");
    // The shell line ends in rmdir, so its status says nothing about tessaly and just the output
    // is judged. Playing may well fail there, as the folder is empty and there is no display; it
    // must not fail by taking the name for a command.
    EXPECT_EQ(folder.output.find("unknown command"), std::string::npos) << folder.output;
}

// The display variables are left as they are, so the answer must be the same with or without a
// screen: the folder has to be entered before a missing display is reported.
TEST(Play, MissingDemoDirectoryFails) {
    const RunResult r = RunCommand(TessalyBinary() + " --windowed /nonexistent/tessaly-demo");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot enter the demo directory"), std::string::npos) << r.output;
}

}  // namespace
