#include "app/shell/app_shell.h"
#include "app/shell/author_controls.h"
#include "app/control/demo_control.h"
#include "app/control/live_reload.h"
#include "app/shell/program_icon.h"
#include "files/file_system.h"
#include "fx/key_table.h"
#include "platform/base/error_box.h"
#include "platform/base/setup_settings.h"
#include "platform/window/clock.h"
#include "render/display_device.h"

namespace {

constexpr char kPackageName[] = "data.dat";
constexpr char kScriptName[] = "script.txt";
constexpr char kWindowTitle[] = "essaly";
constexpr uint32_t kInactiveSleepMs = 20;
// A paused demo draws the same frame: about 60 a second keep reloads and keys quick.
constexpr uint32_t kPausedSleepMs = 16;
constexpr int32_t kBits16 = 16;
constexpr int32_t kBits32 = 32;

int32_t g_package = -1;
float g_startTime = 0.0f;

}  // namespace

float CounterSeconds() {
    return static_cast<float>(static_cast<double>(Clock::Counter()) / static_cast<double>(Clock::Frequency()));
}

float GetStartTime() { return g_startTime; }
void SetStartTime(float seconds) { g_startTime = seconds; }
int32_t GetPackageHandle() { return g_package; }

int SmAppInit() {
    SetProgramIcon();
    FileSystem::Init();
    g_package = FileSystem::AddPackage(kPackageName);
    if (DisplayDevice::Startup() != 0) {
        ErrorBox("Error initializing d3d ");
        return -1;
    }
    SetWindowTitle(kWindowTitle);
    // Any command-line text makes the demo windowed.
    if (GetCommandLineCopy()[0] != '\0') SetupSettings.fullscreen = false;
    if (DemoControl::Init(GetMainWindow(), SetupSettings.width, SetupSettings.height,
                          SetupSettings.use16Bit ? kBits16 : kBits32, false, SetupSettings.fullscreen,
                          SetupSettings.antialias, VerticalSync(), true) != 0) {
        ErrorBox("Failed to initialize demo control");
        return -1;
    }
    if (DemoControl::LoadScript(kScriptName) != 0) {
        ErrorBox("Failed to load script");
        return -1;
    }
    if (DemoControl::Preload() != 0) {
        ErrorBox("Failed to preload fx");
        return -1;
    }
    g_startTime = CounterSeconds();
    DemoControl::RunToTime(-1.0f);
    DemoControl::RunToTime(0.0f);
    return 0;
}

int MainLoopStep() {
    if (GetMainWindow()) MainWindow::PumpMessages();
    if (IsAppActive()) {
        const double now = static_cast<double>(Clock::Counter()) / static_cast<double>(Clock::Frequency());
        const float time = AuthorControls::Step(static_cast<float>(now - static_cast<double>(g_startTime)));
        // Changed files are taken in between frames, so a frame never sees half a reload.
        LiveReload::Step(time);
        // Escape ends the demo the same way the script's end does; only the end may be held.
        const bool escape = KeyTable::Program().IsLatched(kKeyEscape);
        const int result = DemoControl::Frame(time);
        if (result == 1 && AuthorControls::IsPaused()) Clock::Sleep(kPausedSleepMs);
        if (result != 0 || escape || !AuthorControls::HoldAtEnd()) return result;
        if (AuthorControls::IsHolding()) Clock::Sleep(kInactiveSleepMs);
        return 1;
    }
    // Inactive: no frame, but the clock runs on, in step with the music.
    Clock::Sleep(kInactiveSleepMs);
    return 1;
}

int AppShutdown() {
    LiveReload::End();
    if (g_package != -1) {
        FileSystem::RemovePackage(g_package);
        g_package = -1;
    }
    DemoControl::Shutdown();
    FileSystem::Shutdown();
    DisplayDevice::Shutdown();
    return 0;
}
