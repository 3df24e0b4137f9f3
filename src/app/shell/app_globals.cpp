/*
 * Process-wide state of the shell behind plain getters and setters: the window handle, the run and
 * focus flags, the vertical sync choice and the one owned heap copy of the command line.
 */
#include <cstring>
#include <memory>

#include "app/shell/app_shell.h"
#include "platform/base/try_allocate.h"

namespace {
void* g_mainWindow = nullptr;
std::unique_ptr<char[]> g_commandLine;
bool g_running = false;
bool g_active = false;
bool g_verticalSync = true;
}  // namespace


void* GetMainWindow() { return g_mainWindow; }
void SetMainWindow(void* window) { g_mainWindow = window; }

const char* GetCommandLineCopy() { return g_commandLine ? g_commandLine.get() : ""; }

int SetCommandLineCopy(const char* text) {
    // The old copy goes before the new text is read, so text must not be the pointer
    // GetCommandLineCopy returned. After a failed allocation the getter gives "".
    FreeCommandLineCopy();
    const char* source = text ? text : "";
    g_commandLine = TryAllocate<char>(strlen(source) + 1);
    if (!g_commandLine) return -1;
    strcpy(g_commandLine.get(), source);
    return 0;
}

void FreeCommandLineCopy() {
    g_commandLine.reset();
}

bool IsAppActive() { return g_active; }
void SetAppActive(bool active) { g_active = active; }
bool IsAppRunning() { return g_running; }
void SetAppRunning(bool running) { g_running = running; }
void SetVerticalSync(bool on) { g_verticalSync = on; }
bool VerticalSync() { return g_verticalSync; }

void SetWindowTitle(const char* text) {
    if (g_mainWindow) MainWindow::SetTitle(text);
}
