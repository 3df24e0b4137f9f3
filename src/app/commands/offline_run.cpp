/*
 * Sets up and takes down the engine for runs without a window. OfflineStartUp enters the demo
 * directory, selects the device, sound output and picture size, and then initialises the
 * application; OfflineShutDown resets those selections. Presented frames arrive in one presenter
 * shared by the whole process, which commands read through OfflineFrames.
 */
#include "app/commands/offline_run.h"


#include <algorithm>
#include <cstdio>

#include "app/shell/app_shell.h"
#include "app/commands/command.h"
#include "app/commands/headless_device.h"
#include "app/control/demo_directory_check.h"
#include "app/shell/play_options.h"
#include "app/shell/setup_choice.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "platform/disk/disk.h"
#include "render/display_device.h"

namespace {

D3DOutput::HeadlessPresenter g_presenter;
// Set from the options at start-up and read by OfflineClientSize whenever the client size is
// queried.
UINT g_width = 0;
UINT g_height = 0;

// Without a window the "client area" is the size asked for with --size.
bool OfflineClientSize(HWND, UINT* width, UINT* height) {
    *width = g_width;
    *height = g_height;
    return true;
}

}  // namespace

// Returns 0, or -1 with whatever was set so far left in place, so the caller must run
// OfflineShutDown in both cases.
int OfflineStartUp(const PlayOptions& options, const char* commandName, AudioOutputKind audio,
                   const char* wavPath) {
    const std::string directory = DemoDirectory(options);
    // The process stays in this directory, even after OfflineShutDown, so callers resolve their
    // own relative paths beforehand.
    if (!EnterDiskDirectory(directory.c_str())) {
        CommandFailed(commandName, "cannot enter the demo directory %s", directory.c_str());
        return -1;
    }
    CheckDemoDirectory(directory.c_str(), commandName);
    SetupChoice choice = options.choice;
    choice.windowed = true;  // there is no screen to fill
    ApplySetupChoice(choice);
    // The device, sound, sizes and presenter are chosen ahead of SmAppInit so that they are in
    // force when the application starts.
    if (OpenHeadlessDevice(options.device, commandName) != 0) return -1;
    AudioOutput::Select(audio, wavPath);
    g_width = static_cast<UINT>(options.width);
    g_height = static_cast<UINT>(options.height);
    D3DReference::SetClientSizeQuery(OfflineClientSize);
    D3DOutput::SetHeadlessSize(g_width, g_height);
    DisplayDevice::SetStretch(options.stretch);
    D3DReference::SetPresenter(&g_presenter);
    if (SetCommandLineCopy(options.commandLine.c_str()) != 0) return -1;
    if (SmAppInit() != 0) {
        MessageBox("Error", "SmAppInit() Failed");
        return -1;
    }
    return 0;
}

void OfflineShutDown() {
    // The application goes first, while the presenter and size query it was started with are still
    // set.
    AppShutdown();
    FreeCommandLineCopy();
    D3DReference::SetPresenter(nullptr);
    D3DReference::SetClientSizeQuery(nullptr);
    D3DOutput::SetHeadlessSize(0, 0);
    DisplayDevice::SetStretch(false);
    AudioOutput::ClearSelection();
    CloseHeadlessDevice();
}

double OfflineEndTime(const PlayOptions& options) {
    // An explicit end is returned as it is, even when it lies before the start.
    if (options.hasTo) return static_cast<double>(options.to);
    // A start later than kOpenEndedRunEnd becomes the end as well, so the range never runs
    // backwards.
    return std::max(kOpenEndedRunEnd, static_cast<double>(options.from));
}

void SayOpenEndReached(const char* commandName) {
    // Goes to stderr, which keeps the notice out of anything a command prints on standard output.
    fprintf(stderr, "tessaly %s: the demo had not ended by %.0f s; stopped there (--to goes further)\n",
            commandName, kOpenEndedRunEnd);
    fflush(stderr);
}

const D3DOutput::HeadlessPresenter& OfflineFrames() { return g_presenter; }
