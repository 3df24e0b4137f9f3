// The player's real window in a real X server (Xvfb): it opens and draws, ends on Escape and
// when its window is closed; the setup dialog appears without setting options and "Exit" ends
// the program with status 0. Skipped when Xvfb or xdotool is not installed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/demo_fixture.h"
#include "app/x11_close.h"

namespace {

using namespace std::chrono_literals;

// How long any awaited event may take: a sanitised player on a machine whose every core is
// busy with other builds can take many seconds to map a window.
constexpr std::chrono::seconds kEventTimeout = 90s;

bool Installed(const char* tool) { return RunCommand(std::string("command -v ") + tool).status == 0; }

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!Installed("Xvfb") || !Installed("xdotool") || !Installed("import")) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        }
        // A display number nobody holds; the server is ready once a client can talk to it.
        for (int number = 90 + getpid() % 50; number < 200 && display_.empty(); ++number) {
            if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
            const std::string display = ":" + std::to_string(number);
            server_ = fork();
            if (server_ == 0) {
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp",
                       "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            // Up to the event timeout: a loaded machine starts the server slowly.
            for (int tries = 0; tries < 900; ++tries) {
                if (RunCommand("DISPLAY=" + display + " xdotool getdisplaygeometry").status == 0) {
                    display_ = display;
                    break;
                }
                int status = 0;
                if (waitpid(server_, &status, WNOHANG) == server_) {
                    server_ = 0;
                    break;
                }
                std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    }
    void TearDown() override {
        if (player_ > 0) {
            kill(player_, SIGKILL);
            waitpid(player_, nullptr, 0);
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        remove(log_.c_str());
    }

    std::string Env() const { return "DISPLAY=" + display_ + " "; }

    void StartPlayer(const std::string& arguments) {
        player_ = fork();
        if (player_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("TESSALY_AUDIO", "null", 1);
            // The desktop-bus library that SDL's video start-up loads leaks a buffer at exit; our
            // own leaks are checked by the runs without a window.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            for (const auto& [name, value] : environment_) {
                if (value.empty()) unsetenv(name.c_str()); else setenv(name.c_str(), value.c_str(), 1);
            }
            const std::string command = "exec " + TessalyBinary() + " " + arguments + " >" + log_ + " 2>&1";
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Polls until done() holds; false when the timeout passed first. Every wait of these tests
    // is for an event, so a loaded machine only makes them slower, never wrong; the timeout is
    // there only to end a test whose event never comes.
    template <class Done>
    static bool WaitUntil(Done done, std::chrono::seconds timeout = kEventTimeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(100ms);
        }
    }

    // The id of the first visible window whose whole name is the given one, or "".
    std::string FindWindow(const std::string& name) {
        const RunResult r = RunCommand(Env() + "xdotool search --onlyvisible --name '^" + name + "$'");
        return r.status == 0 && !r.output.empty() ? r.output.substr(0, r.output.find('\n')) : "";
    }

    // The id of the window once it is shown; "" after the timeout.
    std::string WaitForWindow(const std::string& name) {
        std::string window;
        WaitUntil([&] { return !(window = FindWindow(name)).empty(); });
        return window;
    }

    // The demo window once it shows a drawn (white) frame: the first presented frame may make the
    // window again, with a renderer of its own, so only a window with a frame in it is final.
    // After the timeout, the last demo window seen (undrawn), or "".
    std::string WaitForDemoWindow() {
        std::string window;
        WaitUntil([&] {
            window = FindWindow("essaly");
            return !window.empty() && Brightness(window) > 0.5;
        });
        return window;
    }

    // Repeats an input (a key, a click) until the player ends: a loaded machine may map a window
    // before it takes input. The exit status, or -1000.
    template <class Input>
    int InputUntilExit(Input input) {
        int status = -1000;
        WaitUntil([&] {
            input();
            return (status = WaitForExit(2s)) != -1000;
        });
        return status;
    }

    int KeyUntilExit(const std::string& window, const std::string& key) {
        return InputUntilExit([&] { RunCommand(Env() + "xdotool windowfocus --sync " + window + " key " + key); });
    }

    // The player's exit status, or -1000 when it did not end in time.
    int WaitForExit(std::chrono::seconds timeout = kEventTimeout) {
        int status = -1000;
        WaitUntil(
            [&] {
                int raw = 0;
                if (waitpid(player_, &raw, WNOHANG) != player_) return false;
                player_ = 0;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -2000;
                return true;
            },
            timeout);
        return status;
    }

    // Mean brightness (0 to 1) of a window's content.
    double Brightness(const std::string& window) {
        const RunResult r = RunCommand(Env() + "import -window " + window + " png:- | convert png:- -format '%[fx:mean]' info:");
        return r.status == 0 ? atof(r.output.c_str()) : -1.0;
    }

    std::string ReadLog() const {
        std::ifstream file(log_);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string log_ = "/tmp/tessaly-window-test-" + std::to_string(getpid()) + ".log";
    std::vector<std::pair<std::string, std::string>> environment_;  // for the player; "" unsets
    std::string display_;
    std::string screen_ = "1024x768x24";  // the X server's screen, set before SetUp
    pid_t server_ = 0;
    pid_t player_ = 0;
};

// A white background, so drawn frames are told apart from an undrawn (black) window.
const char kScript[] =
    "FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\nFXSTART TRACK01\r\nSYNCTIME 600\r\n";

TEST_F(WindowTest, OpensDrawsAndEndsOnEscape) {
    TestDemo demo(kScript);
    StartPlayer("--windowed " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    EXPECT_GT(Brightness(window), 0.5) << "the frames are not drawn";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

// The GL device in the window's own OpenGL context (Xvfb's GLX on Mesa): a drawn frame, no
// fall-back, and the status line (F1) on it.
TEST_F(WindowTest, DrawsWithTheGlDevice) {
    TestDemo demo(kScript);
    StartPlayer("--windowed --device gl " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window\n" << ReadLog();
    EXPECT_GT(Brightness(window), 0.5) << "the frames are not drawn";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
    EXPECT_EQ(ReadLog().find("drawing with the reference device"), std::string::npos) << ReadLog();
}

// Where no OpenGL 3.3 context can be made (Mesa told to offer 3.0 at most) the player says so
// once and draws with the reference device.
TEST_F(WindowTest, FallsBackToTheReferenceDeviceWithoutOpenGl33) {
    TestDemo demo(kScript);
    environment_ = {{"MESA_GL_VERSION_OVERRIDE", "3.0"}};
    StartPlayer("--windowed " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window\n" << ReadLog();
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
    const std::string log = ReadLog();
    const std::string said = "; drawing with the reference device\n";
    const size_t first = log.find(said);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(said, first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("tessaly: no OpenGL 3.3 context ("), std::string::npos) << log;
}

// Without a sound card the sound library's own lines stay off the terminal; the player says it
// once and plays on.
TEST_F(WindowTest, NoSoundDeviceIsSaidOnceInOurWords) {
    TestDemo demo(kScript);
    environment_ = {{"TESSALY_AUDIO", ""}, {"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", "/dev/null"}};
    StartPlayer("--windowed " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
    const std::string log = ReadLog();
    const std::string said = "tessaly: no sound device: playing without sound\n";
    const size_t first = log.find(said);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(said, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
}

// The display going away ends the player (the X library exits the process) without touching
// what the demo has loaded: the sample's scenes, pictures and post-processing targets.
TEST_F(WindowTest, LosingTheDisplayEndsThePlayerCleanly) {
    TestDemo demo("");
    ASSERT_EQ(RunCommand("cp -r '" TESSALY_SOURCE_DIR "/demos/sample/.' '" + demo.Path() + "'").status, 0);
    StartPlayer("--windowed --trace " + demo.Path());
    ASSERT_FALSE(WaitForWindow("essaly").empty()) << "no demo window";
    ASSERT_TRUE(WaitUntil([&] { return ReadLog().find("DemoControl::RunToTime(0.000000)") != std::string::npos; }))
        << ReadLog();
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = 0;
    EXPECT_NE(WaitForExit(), -1000) << "the player went on without a display";
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log.substr(log.find("=====") == std::string::npos ? 0 : log.find("====="), 3000);
}

TEST_F(WindowTest, EndsWhenItsWindowIsClosed) {
    TestDemo demo(kScript);
    StartPlayer("--windowed " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    ASSERT_TRUE(SendCloseRequest(display_.c_str(), strtoul(window.c_str(), nullptr, 10)));
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(WindowTest, DialogAppearsWithoutSettingOptionsAndExitEndsQuietly) {
    TestDemo demo(kScript);
    StartPlayer(demo.Path());
    const std::string dialog = WaitForWindow("Tessaly");
    ASSERT_FALSE(dialog.empty()) << "no setup dialog";
    // "Exit": 194,43 50x14 dialog units, two pixels each.
    const int status =
        InputUntilExit([&] { RunCommand(Env() + "xdotool mousemove --window " + dialog + " 438 100 click 1"); });
    EXPECT_EQ(status, 0) << "leaving the dialog is no failure";
    EXPECT_TRUE(RunCommand(Env() + "xdotool search --name '^essaly$'").output.empty()) << "no demo window was made";
}

TEST_F(WindowTest, DialogStartDemoOpensTheDemoWindow) {
    TestDemo demo(kScript);
    StartPlayer(demo.Path());
    const std::string dialog = WaitForWindow("Tessaly");
    ASSERT_FALSE(dialog.empty()) << "no setup dialog";
    // Return is repeated until the dialog goes: it may be mapped before it takes keys.
    const bool started = WaitUntil([&] {
        RunCommand(Env() + "xdotool windowfocus --sync " + dialog + " key Return");
        return WaitUntil([&] { return FindWindow("Tessaly").empty(); }, 2s);
    });
    ASSERT_TRUE(started) << "the setup dialog did not take Return";
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window after Start Demo";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

TEST_F(WindowTest, ResolutionSizesTheWindowAndStartBeginsLater) {
    TestDemo demo(kScript);
    StartPlayer("--resolution 800x600 --trace --start 2 " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    const RunResult geometry = RunCommand(Env() + "xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.output.find("Geometry: 800x600"), std::string::npos) << geometry.output;
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
    const std::string log = ReadLog();
    const size_t zero = log.find("DemoControl::RunToTime(0.000000)");
    ASSERT_NE(zero, std::string::npos) << log;
    EXPECT_NE(log.find("DemoControl::RunToTime(2.000000)", zero), std::string::npos) << log;
}

// The mean of a region of the window's picture ("WxH+X+Y"), 0 to 1.
double RegionMean(const std::string& env, const std::string& window, const std::string& region) {
    const RunResult r = RunCommand(env + "import -window " + window + " png:- | convert png:- -crop " + region +
                                   " +repage -format '%[fx:mean]' info:");
    return r.status == 0 ? atof(r.output.c_str()) : -1.0;
}

// A resized window is drawn at its new size: a wide one shows the white screen in the middle
// and black bars at the sides, not a stretched picture.
TEST_F(WindowTest, AResizedWindowDrawsAtItsNewSizeWithBars) {
    TestDemo demo(kScript);
    StartPlayer("--windowed " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    RunCommand(Env() + "xdotool windowsize --sync " + window + " 900 400");
    EXPECT_TRUE(WaitUntil([&] {
        return RegionMean(Env(), window, "100x400+0+0") == 0.0 && RegionMean(Env(), window, "100x400+800+0") == 0.0 &&
               RegionMean(Env(), window, "532x400+184+0") > 0.99;
    })) << "no 532x400 box between black bars";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

// Alt+Enter puts the window on the whole screen and back where it was.
TEST_F(WindowTest, AltEnterSwitchesBetweenWindowAndScreen) {
    TestDemo demo(kScript);
    StartPlayer("--windowed " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    const auto geometry = [&] { return RunCommand(Env() + "xdotool getwindowgeometry " + window).output; };
    ASSERT_TRUE(WaitUntil([&] {
        RunCommand(Env() + "xdotool windowfocus --sync " + window + " key alt+Return");
        return WaitUntil([&] { return geometry().find("Geometry: 1024x768") != std::string::npos; }, 2s);
    })) << geometry();
    EXPECT_TRUE(WaitUntil([&] { return RegionMean(Env(), window, "1024x768+0+0") > 0.99; })) << "the screen is drawn";
    RunCommand(Env() + "xdotool windowfocus --sync " + window + " key alt+Return");
    EXPECT_TRUE(WaitUntil([&] { return geometry().find("Geometry: 640x480") != std::string::npos; })) << geometry();
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

TEST_F(WindowTest, FullscreenCoversTheScreen) {
    TestDemo demo(kScript);
    StartPlayer("--fullscreen " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    const RunResult geometry = RunCommand(Env() + "xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.output.find("Position: 0,0"), std::string::npos) << geometry.output;
    EXPECT_NE(geometry.output.find("Geometry: 1024x768"), std::string::npos) << geometry.output;
    EXPECT_GT(Brightness(window), 0.5) << "the frames are not drawn";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

// A green quad over white, still at any time: a picture whose edges tell a drawing at the
// screen's own size from a magnified 640x480 one.
std::string StillScene() {
    const auto tag = [](const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; };
    const std::string faces = tag("VERTICESINDICES", "0 1 2 0 2 3") + tag("MATERIALINDICES", "5 5");
    return tag("SCENE",
               tag("MATERIAL", tag("ID", "5") + tag("NAME", "\"FLATGREEN\"") + tag("DIFFUSETEXTUREID", "-1") +
                                   tag("REFLECTIONTEXTUREID", "-1") + tag("DIFFUSECOLOR", "0.0 0.6 0.0")) +
                   tag("MESH", tag("ID", "1") + tag("NAME", "\"QUAD\"") + tag("POSITION", "0.0 0.0 0.0") +
                                   tag("ROTATION", "0.2 0.1 0.3 0.9") + tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                                   tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                                   tag("MAXMESH", tag("VERTICES", "-3.0 0.0 -2.0 3.0 0.0 -2.5 2.0 0.0 3.0 -2.5 0.0 2.0") +
                                                      tag("UVVERTICES", "") + tag("COLORVERTICES", "") +
                                                      tag("FACES", faces))) +
                   tag("CAMERA", tag("ID", "9") + tag("NAME", "\"Camera01\"") + tag("POSITION", "0.0 10.0 0.0") +
                                     tag("ROTATION", "0.0 0.0 0.0 1.0") + tag("FOV", "60.0") + tag("NEAR", "1.0") +
                                     tag("FAR", "100.0")));
}

class WideScreenTest : public WindowTest {
protected:
    WideScreenTest() { screen_ = "1920x1080x24"; }
};

// Full screen on a 1920x1080 screen draws the 1440x1080 picture between bars, the one
// 'frame --size 1440x1080' makes, not the 640x480 one magnified, on either device.
TEST_F(WideScreenTest, FullScreenDrawsAtTheScreensSize) {
    for (const char* device : {"reference", "gl"}) {
        SCOPED_TRACE(device);
        TestDemo demo("FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\nFXLOAD ESCENA_00 STILL.TXT\r\n"
                      "FXCOMMAND ESCENA_00 LAYER 2\r\nFXSTART ESCENA_00\r\nSYNCTIME 600\r\n");
        demo.Write("data/scenes/still.txt", StillScene());
        const std::string native = demo.Path() + "/native.png";
        const std::string small = demo.Path() + "/small.png";
        ASSERT_EQ(RunCommand(TessalyBinary() + " frame --time 1 --size 1440x1080 --out " + native + " " + demo.Path()).status, 0);
        ASSERT_EQ(RunCommand(TessalyBinary() + " frame --time 1 --out " + small + " " + demo.Path()).status, 0);
        StartPlayer(std::string("--fullscreen --device ") + device + " " + demo.Path());
        const std::string window = WaitForDemoWindow();
        ASSERT_FALSE(window.empty()) << "no demo window";
        const std::string shot = demo.Path() + "/shot.png";
        const std::string box = demo.Path() + "/box.png";
        const auto error = [&](const std::string& a, const std::string& b) {
            const RunResult r = RunCommand("compare -metric RMSE " + a + " " + b + " null: 2>&1");
            const size_t open = r.output.find('(');
            return open == std::string::npos ? 1.0 : atof(r.output.c_str() + open + 1);
        };
        const std::string magnified = demo.Path() + "/magnified.png";
        ASSERT_EQ(RunCommand("convert " + small + " -resize 1440x1080! " + magnified).status, 0);
        double native_error = 1.0;
        EXPECT_TRUE(WaitUntil([&] {
            if (RunCommand(Env() + "import -window " + window + " " + shot).status != 0) return false;
            if (RunCommand("convert " + shot + " -crop 1440x1080+240+0 +repage -alpha off " + box).status != 0) return false;
            native_error = error(box, native);
            return native_error < 0.01;
        })) << "the full-screen picture is not the 1440x1080 frame: " << native_error;
        EXPECT_GT(error(box, magnified), 2.0 * native_error + 0.001) << "it is the 640x480 frame magnified";
        EXPECT_EQ(RegionMean(Env(), window, "240x1080+0+0"), 0.0) << "the left bar";
        EXPECT_EQ(RegionMean(Env(), window, "240x1080+1680+0"), 0.0) << "the right bar";
        EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
    }
}

// The keys for authors, through the real window: each leaves its trace line in the log.
class AuthorKeysTest : public WindowTest {
protected:
    // Waits for a text in the player's log; false after the timeout.
    bool WaitForLog(const std::string& text, size_t count = 1) {
        return WaitUntil([&] {
            const std::string log = ReadLog();
            size_t found = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            return found >= count;
        });
    }
    void Key(const std::string& window, const std::string& key) {
        RunCommand(Env() + "xdotool windowfocus --sync " + window + " key " + key);
    }
};

TEST_F(AuthorKeysTest, PauseResumesAndArrowsSeek) {
    TestDemo demo(kScript);
    StartPlayer("--windowed --trace " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    // A key sent before the window takes input is lost, so each is sent until its line shows.
    ASSERT_TRUE(WaitUntil([&] {
        Key(window, "p");
        return WaitUntil([&] { return ReadLog().find("Paused at") != std::string::npos; }, 2s);
    })) << ReadLog();
    Key(window, "Next");  // Page Down: 10 s back, to the start
    ASSERT_TRUE(WaitForLog("DemoControl::RunToTime(0.000000)", 2)) << ReadLog();
    // A seek while paused stays paused at its new time.
    EXPECT_TRUE(WaitForLog("Paused at 0.000000")) << ReadLog();
    Key(window, "Right");
    EXPECT_TRUE(WaitForLog("DemoControl::RunToTime(1.000000)")) << ReadLog();
    Key(window, "p");
    EXPECT_TRUE(WaitForLog("Resumed at 1.000000")) << ReadLog();
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

TEST_F(AuthorKeysTest, ALoopRunsItsStretchAgain) {
    TestDemo demo(kScript);
    StartPlayer("--windowed --trace --loop 0.5 1.0 " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    // Once at the start, then at each end of the stretch.
    EXPECT_TRUE(WaitForLog("DemoControl::RunToTime(0.500000)", 3)) << ReadLog();
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

TEST_F(AuthorKeysTest, WatchingHoldsTheLastFrameAtTheEndOfTheScript) {
    TestDemo demo("FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\nSYNCTIME 1\r\n");
    StartPlayer("--windowed --watch " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    ASSERT_TRUE(WaitForLog("holding its last frame")) << ReadLog();
    EXPECT_EQ(WaitForExit(2s), -1000) << "the player closed at the end of the script";
    EXPECT_GT(Brightness(window), 0.5) << "the held frame is not shown";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

TEST_F(AuthorKeysTest, WithoutWatchingTheEndOfTheScriptEndsThePlayer) {
    TestDemo demo("FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\nSYNCTIME 1\r\n");
    StartPlayer("--windowed " + demo.Path());
    EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
