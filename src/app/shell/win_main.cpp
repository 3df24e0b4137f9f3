#include <cstdio>
#include <cstdlib>

#include "app/shell/app_shell.h"
#include "app/shell/author_controls.h"
#include "app/shell/display_adapter.h"
#include "app/control/demo_control.h"
#include "app/control/live_reload.h"
#include "app/shell/play_options.h"
#include "app/shell/setup_dialog.h"
#include "app/shell/window_device.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "platform/gl/gl_device.h"
#include "platform/window/display.h"
#include "platform/window/main_loop.h"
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

// A program the GL device compiles while playing is a hitch: --trace counts them.
int g_programsAtStart = 0;

int PlayStep() { return IsAppRunning() && MainLoopStep() != 0 ? 1 : 0; }

void EndPlay() {
    if (WindowDevice() == DeviceKind::Gl) {
        Trace("GL programs compiled after the preload: %d\n", D3DGl::ProgramsCompiled() - g_programsAtStart);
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
    SetVerticalSync(!options.noVsync);
    if (CreateWindowForDevice(options) != 0) return LeaveEarly();
    MainWindow::Show();
    MainWindow::HideCursor();
    // --fullscreen is the one option that does not make the demo windowed.
    if (SetCommandLineCopy(options.fullscreen ? "" : options.commandLine.c_str()) != 0) {
        MainWindow::Close();
        return LeaveEarly();
    }
    ConnectWindowDevice(options);
    static const bool registered = std::atexit(EndAtOnceWhenExitedWhileRunning) == 0;
    (void)registered;
    g_demoRunning = true;
    if (SmAppInit() != 0) {
        MessageBox("Error", "SmAppInit() Failed");
        EndPlay();
    } else {
        // The pointer hides over the whole screen only; a window keeps it.
        MainWindow::ShowCursor(!DisplayDevice::IsFullScreen());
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
        g_programsAtStart = D3DGl::ProgramsCompiled();
        // In a browser page this returns while the demo plays on, from the page's frames.
        MainLoop::Run(PlayStep, EndPlay);
    }
    return 0;
}
