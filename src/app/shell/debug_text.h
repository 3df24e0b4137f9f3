#pragma once
// Formatted text over the frame in the debug font (texture DEBUG_00): the status line and the
// list of running effects use it.

#include <cstdint>

namespace DebugText {

constexpr int kMaxGlyphs = 256;
constexpr int kTextBufferSize = 1024;
constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 91;
constexpr char kFontShaderName[] = "DEBUG_00";

// One glyph of the font: where it sits in the 256x256 texture and how it is placed.
struct Glyph {
    int32_t code;
    int32_t cellX, cellY, cellWidth, cellHeight;
    int32_t originX, originY;
    int32_t advance;
    int32_t boxX, boxY, boxWidth, boxHeight;
};

// The 91 glyphs of codes 32 to 122.
const Glyph* GlyphTable();

// Acquires the font shader and builds the character map: 0, or -1 without the font.
int Init();
// Releases the font shader. Always 0.
int Shutdown();
// Draws the formatted text at once with its pen baseline at (x, y) of the virtual 640x480
// screen, upper-cased, at most 256 glyphs. Always 0.
int Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Glyphs placed by the last Printf.
int LastGlyphCount();

}  // namespace DebugText
