/*
 * Keeps one listener of each kind as a plain pointer: setting replaces the previous one, null
 * clears it, nothing is owned.
 */
#include "platform/base/app_listeners.h"

namespace {
KeyListener* g_keyListener = nullptr;
AppStateListener* g_appStateListener = nullptr;
}

void SetKeyListener(KeyListener* listener) { g_keyListener = listener; }
void SetAppStateListener(AppStateListener* listener) { g_appStateListener = listener; }
KeyListener* GetKeyListener() { return g_keyListener; }
AppStateListener* GetAppStateListener() { return g_appStateListener; }
