// The player's real window in a real X server (Xvfb): it opens and draws, ends on Escape and
// when its window is closed; the setup dialog appears without setting options and "Exit" ends
// the program with -1. Skipped when Xvfb or xdotool is not installed.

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

#include "app/demo_fixture.h"
#include "app/x11_close.h"

namespace {

using namespace std::chrono_literals;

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
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int tries = 0; tries < 100; ++tries) {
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
            const std::string command = "exec " + TessalyBinary() + " " + arguments + " >" + log_ + " 2>&1";
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The id of the first window whose whole name is the given one; "" after the timeout.
    std::string WaitForWindow(const std::string& name, std::chrono::seconds timeout = 20s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const RunResult r = RunCommand(Env() + "xdotool search --onlyvisible --name '^" + name + "$'");
            if (r.status == 0 && !r.output.empty()) return r.output.substr(0, r.output.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    // The demo window once it shows frames: the first presented frame may make the window again
    // (with a renderer of its own), so it is looked up after that.
    std::string WaitForDemoWindow() {
        if (WaitForWindow("essaly").empty()) return "";
        std::this_thread::sleep_for(1s);
        return WaitForWindow("essaly");
    }

    // Sends a key to a window until the player ends (a loaded machine may map the window before
    // it takes input); the exit status, or -1000.
    int KeyUntilExit(const std::string& window, const std::string& key) {
        int status = -1000;
        for (int attempt = 0; attempt < 8 && status == -1000; ++attempt) {
            RunCommand(Env() + "xdotool windowfocus --sync " + window + " key " + key);
            status = WaitForExit(2s);
        }
        return status;
    }

    // The player's exit status, or -1000 when it did not end in time.
    int WaitForExit(std::chrono::seconds timeout = 15s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(player_, &status, WNOHANG) == player_) {
                player_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2000;
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1000;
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
    std::string display_;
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

TEST_F(WindowTest, EndsWhenItsWindowIsClosed) {
    TestDemo demo(kScript);
    StartPlayer("--windowed " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    ASSERT_TRUE(SendCloseRequest(display_.c_str(), strtoul(window.c_str(), nullptr, 10)));
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(WindowTest, DialogAppearsWithoutSettingOptionsAndExitEndsWithMinusOne) {
    TestDemo demo(kScript);
    StartPlayer(demo.Path());
    const std::string dialog = WaitForWindow("Tessaly");
    ASSERT_FALSE(dialog.empty()) << "no setup dialog";
    // "Exit": 194,43 50x14 dialog units, two pixels each. On a loaded machine the window may
    // be mapped before it takes clicks, so the click is repeated until the player ends.
    int status = -1000;
    for (int attempt = 0; attempt < 10 && status == -1000; ++attempt) {
        std::this_thread::sleep_for(500ms);
        RunCommand(Env() + "xdotool mousemove --window " + dialog + " 438 100 click 1");
        status = WaitForExit(2s);
    }
    EXPECT_EQ(status, 255);
    EXPECT_TRUE(RunCommand(Env() + "xdotool search --name '^essaly$'").output.empty()) << "no demo window was made";
}

TEST_F(WindowTest, DialogStartDemoOpensTheDemoWindow) {
    TestDemo demo(kScript);
    StartPlayer(demo.Path());
    const std::string dialog = WaitForWindow("Tessaly");
    ASSERT_FALSE(dialog.empty()) << "no setup dialog";
    std::this_thread::sleep_for(500ms);
    RunCommand(Env() + "xdotool windowfocus --sync " + dialog + " key Return");
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window after Start Demo";
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
}

TEST_F(WindowTest, LargestResolutionStillOpensTheVirtualScreenAndStartBeginsLater) {
    TestDemo demo(kScript);
    StartPlayer("--resolution 1280x1024 --trace --start 2 " + demo.Path());
    const std::string window = WaitForDemoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    const RunResult geometry = RunCommand(Env() + "xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.output.find("Geometry: 640x480"), std::string::npos) << geometry.output;
    EXPECT_EQ(KeyUntilExit(window, "Escape"), 0);
    const std::string log = ReadLog();
    const size_t zero = log.find("DemoControl::RunToTime(0.000000)");
    ASSERT_NE(zero, std::string::npos) << log;
    EXPECT_NE(log.find("DemoControl::RunToTime(2.000000)", zero), std::string::npos) << log;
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

}  // namespace
