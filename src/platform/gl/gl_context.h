#pragma once
// The context the GPU device draws in: a headless EGL one (Mesa's surfaceless platform) or a
// window's, handed over by the window code. One at a time, current on the drawing thread.

#include <string>

#include "platform/gl/gl_device.h"
#include "platform/gl/gl_functions.h"

namespace D3DGl {

// True when OpenHeadlessContext or UseWindowContext made a context ready and loaded Gl().
bool HasContext();
// The window's presentation hooks, or null when headless.
const WindowContext* CurrentWindow();
// True while the context and every object in it are gone: the browser lost the WebGL context
// (until it is restored), or the driver reports a reset in progress; also while a test says so.
bool ContextLost();
// True once after the browser lost the context since the last call, even when it has given it
// back since (the objects are gone all the same); always false on the desktop.
bool TakeContextLossSeen();
// GL_KHR_robustness: the query of a context's reset strategy, and the strategy of a context that
// is lost on a GPU reset (the only kind that hears of one).
constexpr GLenum kGlResetNotificationStrategy = 0x8256;
constexpr GLenum kGlLoseContextOnReset = 0x8252;
// True when the current context is one the driver loses on a GPU reset (asked for wherever the
// driver offers it), so that ContextLost hears of a real reset; false for any other context.
bool ContextReportsResets();
// Tests: a loss the driver never reports.
void SetContextLostForTest(bool lost);
// A frame reached the window: the page counts them (it cannot see them on a restored canvas).
void NoteFramePresented();
// True for OpenGL ES 3.0 (the browser and ES builds), false for desktop 3.3 core.
bool IsEs();

}  // namespace D3DGl
