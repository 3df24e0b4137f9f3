#pragma once
// The OpenGL 3.3 core context of the main window (in the page: OpenGL ES 3.0, which is WebGL 2),
// for the GL device: asked for before the window is made, made current on the drawing thread,
// presented by swapping.

#include <string>

namespace GlWindowContext {

// Asks for a 3.3 core, double-buffered context; call before MainWindow::Create.
void RequestAttributes();
// Back to the window system's defaults, for a window made again without the GL device.
void ResetAttributes();
// Makes the context of the window (an SDL_Window*) current, swap interval 1 when vsync; on the
// desktop a robust one that is lost on a GPU reset when the driver grants it, else the plain one.
// 0, or -1 with the window system's reason in *error.
int Create(void* window, bool vsync, std::string* error);
// Deletes the context (nothing when none was made).
void Destroy();

// What the GL device presents through; user is the SDL_Window*.
void Swap(void* user);
bool DrawableSize(void* user, unsigned* width, unsigned* height);
void* ProcAddress(const char* name);

}  // namespace GlWindowContext
