#pragma once
// The main window as the display device sees it when it fits the window to the display.

class DisplayWindow;

// The adapter over the main window (one for the run).
DisplayWindow* MainDisplayWindow();
