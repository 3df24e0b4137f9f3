#include "app/commands/headless_device.h"

#include <string>

#include "app/commands/command.h"
#include "platform/gl/gl_device.h"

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
        CommandFailed(commandName, "--device gl: no %s context (%s)", D3DGl::ContextName(), why.c_str());
        return -1;
    }
    ChooseDevice(kind);
    return 0;
}

void CloseHeadlessDevice() {
    // The headless context stays open until the process ends: Mesa's eglTerminate leaves
    // allocations behind in a driver it then unloads, which the leak checker reports on every
    // command, and a later start-up of the same process takes the open context again.
    ChooseDevice(DeviceKind::Reference);
}
