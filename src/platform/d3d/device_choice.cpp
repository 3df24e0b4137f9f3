/*
 * Routes Direct3DCreate8 to the factory registered for the chosen kind of device. Factories and
 * finishers sit in two tables indexed by Slot, and the choice is looked up only at creation, so
 * registering and choosing may happen in either order before it.
 */
#include "platform/d3d/device_choice.h"

#include "platform/d3d/d3d8.h"

namespace {

// One slot per DeviceKind.
constexpr int kDeviceKinds = 2;

Direct3DFactory g_factories[kDeviceKinds] = {};
DeviceFinisher g_finishers[kDeviceKinds] = {};
DeviceKind g_chosen = DeviceKind::Reference;

int Slot(DeviceKind kind) { return kind == DeviceKind::Gl ? 1 : 0; }

}  // namespace

void RegisterDirect3DFactory(DeviceKind kind, Direct3DFactory factory) { g_factories[Slot(kind)] = factory; }

void ChooseDevice(DeviceKind kind) { g_chosen = kind; }

DeviceKind ChosenDevice() { return g_chosen; }

const char* DeviceName(DeviceKind kind) { return kind == DeviceKind::Gl ? "gl" : "reference"; }

bool IsDeviceAvailable(DeviceKind kind) { return g_factories[Slot(kind)] != nullptr; }

void RegisterDeviceFinisher(DeviceKind kind, DeviceFinisher finisher) { g_finishers[Slot(kind)] = finisher; }

void FinishDeviceDrawing() {
    // Covers both kinds, not just the chosen one, since devices made before the choice changed may
    // still have work waiting.
    for (const DeviceFinisher finish : g_finishers) {
        if (finish) finish();
    }
}

IDirect3D8* Direct3DCreate8(UINT SDKVersion) {
    const Direct3DFactory factory = g_factories[Slot(g_chosen)];
    return factory ? factory(SDKVersion) : nullptr;
}
