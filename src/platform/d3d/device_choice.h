#pragma once
// Which device the next Direct3DCreate8 makes. Each device registers a factory at start-up;
// the program chooses one by kind. Without a registered factory Direct3DCreate8 returns null.

#include "platform/d3d/d3d8_interfaces.h"

enum class DeviceKind { Reference, Gl };

using Direct3DFactory = IDirect3D8* (*)(UINT sdkVersion);

void RegisterDirect3DFactory(DeviceKind kind, Direct3DFactory factory);
// What the next Direct3DCreate8 makes (Reference until chosen otherwise).
void ChooseDevice(DeviceKind kind);
DeviceKind ChosenDevice();
// "reference", "gl".
const char* DeviceName(DeviceKind kind);
// True when a factory is registered for the kind.
bool IsDeviceAvailable(DeviceKind kind);

// Waits until every device has drawn all it was given: a device may draw later than it is
// called (the reference device keeps a target's draws and clears, and fills them together; a
// GPU queues its work). A profiler calls it where a timed section ends, so that the section
// holds its own drawing. Each kind registers what finishes its devices; none is safe too.
using DeviceFinisher = void (*)();
void RegisterDeviceFinisher(DeviceKind kind, DeviceFinisher finisher);
void FinishDeviceDrawing();
