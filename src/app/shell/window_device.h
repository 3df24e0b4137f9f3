#pragma once
// The main window and the device that draws into it: the GL device in the window's OpenGL
// context when one can be made, otherwise the reference device through the window presenter
// (the fall-back said once on stderr).

#include "platform/d3d/device_choice.h"

struct PlayOptions;

// Makes the hidden main window for the device the options ask for (gl unless --device
// reference), made again without OpenGL when no GL context can be made. 0, or -1 when no
// window could be made at all.
int CreateWindowForDevice(const PlayOptions& options);
// Hands the window to the chosen device and the display (drawing size, stretch, pacing): call
// before SmAppInit.
void ConnectWindowDevice(const PlayOptions& options);
// Undoes ConnectWindowDevice and deletes the GL context: call after AppShutdown, before the
// window closes.
void DisconnectWindowDevice();
// The device drawing into the window.
DeviceKind WindowDevice();
