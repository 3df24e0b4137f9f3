#pragma once
// The adapter the graphics device describes when the player opens a window: the display's own
// modes, so that full screen can take the desktop's size and the setup list matches the screen.

// Installs the description for the next Direct3DCreate8: the four original resolutions and the
// display's modes, each at 16 and 32 bits, and the desktop's mode. Call before SmAppInit.
void DescribeDisplayAdapter();
// Puts the built-in description back (after the run).
void ForgetDisplayAdapter();
