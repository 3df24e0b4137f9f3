#include "platform/gl/gl_device.h"

// Stand-in until the GPU device lands: no factory, no context.
namespace D3DGl {

void RegisterDevice() {}

bool OpenHeadlessContext(std::string* error) {
    if (error) *error = "this build has no GL device";
    return false;
}

void CloseHeadlessContext() {}

void UseWindowContext(const WindowContext&) {}

int ProgramsCompiled() { return 0; }

void LoseContext(IDirect3DDevice8*, int) {}

}  // namespace D3DGl
