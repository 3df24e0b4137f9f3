#include <cstdio>
#include <cstdlib>

#include "app/shell/app_shell.h"
#include "app/shell/author_controls.h"
#include "app/shell/display_adapter.h"
#include "app/control/demo_control.h"
#include "app/control/live_reload.h"
#include "app/shell/play_options.h"
#include "app/shell/setup_dialog.h"
#include "app/shell/window_hooks.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "platform/reference/present/window_presenter.h"
#include "platform/window/display.h"
#include "platform/window/main_loop.h"
#include "platform/window/message_box.h"
#include "render/display_device.h"

namespace {

// Shows the presented frames in the main window, scaled with the aspect kept.
D3DReference::WindowPresenter g_presenter;

void ConnectDisplay(const PlayOptions& options) {
    DescribeDisplayAdapter();
    // --size fixes the drawing size, scaled to the window; otherwise the window's pixels are drawn.
    DisplayDevice::SetDrawingSize(options.hasSize ? static_cast<uint32_t>(options.width) : 0,
                                  options.hasSize ? static_cast<uint32_t>(options.height) : 0);
    DisplayDevice::SetStretch(options.stretch);
    g_presenter.SetStretch(options.stretch);
    g_presenter.SetPacing(VerticalSync());
    g_presenter.SetWindow(static_cast<SDL_Window*>(MainWindow::Handle()));
    D3DReference::SetClientSizeQuery(D3DReference::WindowPresenter::ClientSize);
    D3DReference::SetPresenter(&g_presenter);
    DisplayDevice::SetWindow(MainDisplayWindow());
}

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

void DisconnectDisplay() {
    DisplayDevice::SetWindow(nullptr);
    DisplayDevice::SetDrawingSize(0, 0);
    DisplayDevice::SetStretch(false);
    ForgetDisplayAdapter();
    D3DReference::SetPresenter(nullptr);
    D3DReference::SetClientSizeQuery(nullptr);
    g_presenter.SetWindow(nullptr);
}

int PlayStep() { return IsAppRunning() && MainLoopStep() != 0 ? 1 : 0; }

void EndPlay() {
    g_demoRunning = false;
    AuthorControls::End();
    AppShutdown();
    DisconnectDisplay();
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
    if (MainWindow::Create("", MainWindowProcedure) != 0) return LeaveEarly();
    MainWindow::Show();
    MainWindow::HideCursor();
    // --fullscreen is the one option that does not make the demo windowed.
    if (SetCommandLineCopy(options.fullscreen ? "" : options.commandLine.c_str()) != 0) {
        MainWindow::Close();
        return LeaveEarly();
    }
    ConnectDisplay(options);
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
        // In a browser page this returns while the demo plays on, from the page's frames.
        MainLoop::Run(PlayStep, EndPlay);
    }
    return 0;
}
