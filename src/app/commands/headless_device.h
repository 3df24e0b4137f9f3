#pragma once
// The device of a run without a window: the reference device, or the GL device in a headless
// context made before the device is (a missing context fails the command, never falls back).

#include "platform/d3d/device_choice.h"

// Chooses the device the next Direct3DCreate8 makes, opening a headless GL context for gl.
// 0, or -1 after a "tessaly COMMAND: ..." message saying why.
int OpenHeadlessDevice(DeviceKind kind, const char* commandName);
// Chooses the reference device again (a headless GL context stays open for the process).
void CloseHeadlessDevice();
