#pragma once
// The program's icon: a small ringed planet, drawn here rather than stored.

#include <cstdint>

constexpr int kProgramIconSize = 32;

// Draws the icon into kProgramIconSize x kProgramIconSize ARGB pixels.
void DrawProgramIcon(uint32_t* pixels);

// Gives the main window its icon (nothing without a window).
void SetProgramIcon();
