#pragma once
// A small 5x7 bitmap font of our own for the setup dialog's texts: printable ASCII, one
// pixel of spacing, drawn into ARGB pixel buffers.

#include <cstdint>

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;

// Pixel width of the text at the given scale.
int TextWidth(const char* text, int scale);

// Draws the text with its top-left corner at (x, y); pixels outside the buffer are skipped.
void DrawText(uint32_t* pixels, int width, int height, int x, int y, const char* text, uint32_t colour,
              int scale);
