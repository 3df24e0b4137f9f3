#pragma once
// The GPU device: the graphics interface drawn through OpenGL 3.3 core (or OpenGL ES 3.0 in the
// ES build), matching the software reference device's pictures within a small bound. It draws in
// a headless EGL context or in a window's context handed over by the caller.

#include <string>
#include <vector>

#include "platform/d3d/d3d8.h"

namespace D3DGl {

// Registers the GL device's Direct3DCreate8 factory with the device choice (DeviceKind::Gl).
void RegisterDevice();

// Headless (frame, render, bench, check, tests): makes an EGL context current on this thread
// through Mesa's surfaceless platform (EGL_PLATFORM_SURFACELESS_MESA), no display needed;
// desktop GL 3.3 core (or ES 3.0 in the ES build). False with a message in *error when none can be made.
bool OpenHeadlessContext(std::string* error);
void CloseHeadlessContext();

// In a window: the caller made a GL context current (SDL_GL_CreateContext) and hands over how
// to present and how big the drawable is; Present then draws the back buffer to the default
// framebuffer and calls swap.
struct WindowContext {
    void* user = nullptr;
    void (*swap)(void* user) = nullptr;
    bool (*drawableSize)(void* user, unsigned* width, unsigned* height) = nullptr;
    void* (*getProcAddress)(const char* name) = nullptr;
};
void UseWindowContext(const WindowContext& context);

// The modes the display offers and its desktop mode, for the Direct3D objects made after the
// call (the window's display reports them); an empty list goes back to the built-in four 4:3
// modes and a 1024x768 desktop.
void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes, const D3DDISPLAYMODE& desktop);

// The context the device needs, as messages name it: "WebGL 2" in the browser, else "OpenGL 3.3".
const char* ContextName();

// Programs compiled so far (bench reports how many were compiled after the first frame).
int ProgramsCompiled();

// Simulated context loss, as D3DReference::LoseDevice does for the reference device.
void LoseContext(IDirect3DDevice8* device, int lostFrames);

// Tests: a real loss as far as one can be made here. Deletes every GL object of the device
// behind its back and reports the context lost until RestoreContextForTest.
void DestroyContextForTest(IDirect3DDevice8* device);
void RestoreContextForTest();

}  // namespace D3DGl
