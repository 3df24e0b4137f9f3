#include <cstdlib>
#include <cstring>

#include "app/shell/app_shell.h"

namespace {
void* g_mainWindow = nullptr;
char* g_commandLine = nullptr;
bool g_running = false;
bool g_active = false;
bool g_verticalSync = true;
}  // namespace


void* GetMainWindow() { return g_mainWindow; }
void SetMainWindow(void* window) { g_mainWindow = window; }

const char* GetCommandLineCopy() { return g_commandLine ? g_commandLine : ""; }

int SetCommandLineCopy(const char* text) {
    FreeCommandLineCopy();
    const char* source = text ? text : "";
    g_commandLine = static_cast<char*>(malloc(strlen(source) + 1));
    if (!g_commandLine) return -1;
    strcpy(g_commandLine, source);
    return 0;
}

void FreeCommandLineCopy() {
    free(g_commandLine);
    g_commandLine = nullptr;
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
