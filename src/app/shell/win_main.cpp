#include <cstdio>
#include <cstdlib>

#include "app/shell/app_shell.h"
#include "app/shell/author_controls.h"
#include "app/control/demo_control.h"
#include "app/control/live_reload.h"
#include "app/shell/play_options.h"
#include "app/shell/setup_dialog.h"
#include "app/shell/window_device.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "platform/gl/gl_device.h"
#include "platform/window/display.h"
#include "platform/window/message_box.h"
#include "render/display_device.h"

namespace {

// Set from start-up to shutdown. A library that ends the process meanwhile (Xlib does when the
// display connection is lost) would run the static effects' destructors, and they release into
// manager tables that are already gone: such an exit ends the process at once instead.
bool g_demoRunning = false;

void EndAtOnceWhenExitedWhileRunning() {
    if (!g_demoRunning) return;
    fflush(nullptr);
    std::_Exit(1);
}

// Leaves before the demo window exists (or after it is gone).
int LeaveEarly() {
    SetMessageSink(nullptr);
    Display::Release();
    return -1;
}

}  // namespace

int WinMain(const PlayOptions& options) {
    if (!Display::Available()) {
        fputs("tessaly: no display to open a window on; 'tessaly render' makes a video instead\n", stderr);
        return -1;
    }
    SetMessageSink(WindowMessageSink);
    SetupChoice choice = options.choice;
    // Leaving the dialog is the user's choice, not a failure.
    if (!options.anySetting && RunSetupDialog(&choice) != kDialogOk) {
        LeaveEarly();
        return 0;
    }
    ApplySetupChoice(choice);
    if (CreateWindowForDevice(options) != 0) return LeaveEarly();
    MainWindow::Show();
    MainWindow::HideCursor();
    // --fullscreen is the one option that does not make the demo windowed.
    if (SetCommandLineCopy(options.fullscreen ? "" : options.commandLine.c_str()) != 0) {
        MainWindow::Close();
        return LeaveEarly();
    }
    ConnectWindowDevice();
    static const bool registered = std::atexit(EndAtOnceWhenExitedWhileRunning) == 0;
    (void)registered;
    g_demoRunning = true;
    if (SmAppInit() != 0) {
        MessageBox("Error", "SmAppInit() Failed");
    } else {
        // A loop starts at its own beginning unless --start says otherwise.
        const bool moved = options.hasStart || options.hasLoop;
        const float start = options.hasStart ? options.start : options.loopFrom;
        if (moved) {
            DemoControl::RunToTime(start);
            SetStartTime(CounterSeconds() - start);
        }
        LiveReload::Begin(options.watch);
        AuthorControls::Begin({options.watch, options.hasLoop, options.loopFrom, options.loopTo});
        SetAppRunning(true);
        // A program the GL device compiles while playing is a hitch: --trace counts them.
        const int programsAtStart = D3DGl::ProgramsCompiled();
        while (IsAppRunning() && MainLoopStep() != 0) {
        }
        if (WindowDevice() == DeviceKind::Gl) {
            Trace("GL programs compiled after the preload: %d\n", D3DGl::ProgramsCompiled() - programsAtStart);
        }
    }
    g_demoRunning = false;
    AuthorControls::End();
    AppShutdown();
    DisconnectWindowDevice();
    FreeCommandLineCopy();
    MainWindow::Close();
    SetMainWindow(nullptr);
    SetMessageSink(nullptr);
    Display::Release();
    return 0;
}
