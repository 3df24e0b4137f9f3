#pragma once
// The outermost shell of the player: its globals, the main window's procedure, start-up, the
// main loop step and shutdown.

#include <cstdint>

#include "platform/window/main_window.h"

struct PlayOptions;

// The platform handle of the main window; null until it exists (and in runs without a window).
void* GetMainWindow();
// The command-line text the run was started with ("" when none).
const char* GetCommandLineCopy();
bool IsAppActive();
void SetAppActive(bool active);
bool IsAppRunning();
void SetAppRunning(bool running);
// Sets the main window's title when the window exists.
void SetWindowTitle(const char* text);
// Whether frames are presented in step with the display's refresh (the default) or as fast as
// they are drawn (--no-vsync, for measuring). The display is opened with this choice.
void SetVerticalSync(bool on);
bool VerticalSync();

// Keeps the command-line text for SmAppInit (copied; "" for null). -1 when it cannot be copied.
int SetCommandLineCopy(const char* text);
void FreeCommandLineCopy();
// The window exists now (or is gone again: null).
void SetMainWindow(void* window);

// The main window's procedure: returns 0 when handled, nonzero for default handling.
int MainWindowProcedure(WindowMessage message, uint32_t wParam);

// Start-up after the window exists: file system, package, display, script, preload, clock.
// 0, or -1 after the message of the step that failed.
int SmAppInit();
// One main-loop iteration; 0 ends the loop.
int MainLoopStep();
// Removes the package, shuts the demo, the file system and the graphics object down. 0.
int AppShutdown();

// Seconds of the high-resolution counter, and the start time SmAppInit recorded.
float CounterSeconds();
float GetStartTime();
// Moves the start, so the demo clock reads another time now (--start).
void SetStartTime(float seconds);
// The package "data.dat" was added as (-1: none).
int32_t GetPackageHandle();

// The player: setup dialog (unless options made the choice), window, start-up, main loop and
// shutdown. 0 after a run, -1 when it stopped before the window existed.
int WinMain(const PlayOptions& options);
