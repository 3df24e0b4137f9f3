#pragma once
// The glyph table of a font: for every character code a geometry (or none) and an advance,
// and one line height. A font is a scene whose meshes are its glyphs: a mesh named by one
// character draws that character, and "CHAR_" with a decimal code (mesh names are upper-cased
// when read, so "CHAR_97" is the only way to reach 'a') draws any code.

#include <cstdint>

class MeshGeometry;
class Scene;

constexpr int32_t kFontGlyphCount = 256;
constexpr char kGlyphCodePrefix[] = "CHAR_";

struct FontGlyph {
    MeshGeometry* geometry = nullptr;  // owned by the font's scene; null: nothing to draw
    float advance = 0.0f;              // largest x of the glyph's vertices
};

struct FontGlyphs {
    FontGlyph glyphs[kFontGlyphCount];
    float lineHeight = 0.0f;  // the tallest glyph's extent along z
};

// The character code a mesh name stands for, or -1 when the name is no glyph's.
int32_t GlyphCode(const char* name);

// Fills the table from the scene's meshes: the first mesh of a code wins. Codes without a mesh
// keep no geometry and advance 0.
void BuildFontGlyphs(const Scene& scene, FontGlyphs* font);
