#pragma once
// Asks a window to close the way a window manager's close box does (WM_DELETE_WINDOW).

bool SendCloseRequest(const char* display, unsigned long window);
