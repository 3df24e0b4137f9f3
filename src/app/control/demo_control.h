#pragma once
// The conductor of the demo: starts the display and the music, the content managers and the
// script, runs one frame per main-loop iteration and shuts everything down again.

#include <cstdint>

namespace DemoControl {

// Opens the display and the music system. Width and height (0: none chosen) size the window or
// choose the full-screen mode; the 640x480 virtual screen is drawn into the largest 4:3 box of
// whatever size the display has. 0, or -1 after its message.
int Init(void* window, int32_t width, int32_t height, int32_t bitsPerPixel, bool needStencil,
         bool fullscreen, bool antialias, bool vsync, bool adjustWindow);
// Enters the parent of the script's directory, starts the managers and reads
// "Data/<script file name>". 0, or -1 after its message.
int LoadScript(const char* scriptPath);
// Releases the managers, then starts them in their fixed order. 0, or -1 after its message.
int StartManagers();
// Releases every manager in reverse order; safe when nothing was started. Returns 0.
int ReleaseManagers();
// Reads and parses the script file. 0 / -1.
int ReadScript(const char* path);
// Loads, starts, draws once and stops every effect the script loads. 0 / -1.
int Preload();
// 1 continue, 0 the demo has ended, -1 script runtime error.
int Frame(float time);
// Restarts the time line and catches it up to the time; draws and presents that frame.
int RunToTime(float time);
int Reset();
int Shutdown();

// A line the player shows near the bottom of every frame until it is cleared (null or ""), such as
// its keys while the demo is paused.
void SetPlayerNote(const char* note);
// The last line of every frame: why a changed file did not load (the live reload hands it in).
void SetReloadNote(const char* note);

// The frames-per-second figure shown on the status line.
float FramesPerSecond();

}  // namespace DemoControl
