#include "app/commands/headless_device.h"

#include <string>

#include "app/commands/command.h"
#include "platform/gl/gl_device.h"

namespace {
bool g_contextOpen = false;
}  // namespace

int OpenHeadlessDevice(DeviceKind kind, const char* commandName) {
    if (kind == DeviceKind::Reference) {
        ChooseDevice(DeviceKind::Reference);
        return 0;
    }
    if (!IsDeviceAvailable(kind)) {
        CommandFailed(commandName, "--device %s: this tessaly was built without that device", DeviceName(kind));
        return -1;
    }
    std::string why;
    if (!D3DGl::OpenHeadlessContext(&why)) {
        CommandFailed(commandName, "--device gl: no OpenGL 3.3 context (%s)", why.c_str());
        return -1;
    }
    g_contextOpen = true;
    ChooseDevice(kind);
    return 0;
}

void CloseHeadlessDevice() {
    if (g_contextOpen) D3DGl::CloseHeadlessContext();
    g_contextOpen = false;
    ChooseDevice(DeviceKind::Reference);
}
