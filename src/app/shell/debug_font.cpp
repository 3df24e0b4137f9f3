/*
 * Compiles the included glyph rows into the constant array GlyphTable returns.
 */
#include "app/shell/debug_text.h"

namespace {

constexpr DebugText::Glyph kGlyphs[DebugText::kGlyphCount] = {
#include "app/shell/debug_font_table.inc"
};

}  // namespace

const DebugText::Glyph* DebugText::GlyphTable() { return kGlyphs; }
