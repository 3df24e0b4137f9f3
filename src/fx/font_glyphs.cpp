/*
 * Turns the meshes of a scene into a table indexed by character code. BuildFontGlyphs asks
 * GlyphCode which code a mesh name stands for and lets MeasureGlyph take sizes from the vertices.
 * The table holds plain pointers into the scene, so it must not be used once those meshes are
 * gone.
 */
#include "fx/font_glyphs.h"

#include <cstring>

#include "scene/scene.h"

namespace {

// "CHAR_" then one to three digits, no sign, no blank, at most 255.
constexpr size_t kMaxCodeDigits = 3;

void MeasureGlyph(const MeshGeometry& geometry, FontGlyph* glyph, float* height) {
    // A mesh without vertices still claims its code, with advance and height left at 0.
    if (geometry.vertices.empty()) return;
    float maxX = geometry.vertices[0].x;
    float minZ = geometry.vertices[0].z;
    float maxZ = minZ;
    for (const StandardVertex& v : geometry.vertices) {
        if (v.x > maxX) maxX = v.x;
        if (v.z < minZ) minZ = v.z;
        if (v.z > maxZ) maxZ = v.z;
    }
    // Measured from the origin, not from the leftmost vertex: x from 0.1 to 0.6 gives 0.6.
    glyph->advance = maxX;
    *height = maxZ - minZ;
}

}  // namespace

int32_t GlyphCode(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    // The cast keeps codes above 127 from turning negative where char is signed.
    if (name[1] == '\0') return static_cast<unsigned char>(name[0]);
    const size_t prefix = sizeof kGlyphCodePrefix - 1;
    if (std::strncmp(name, kGlyphCodePrefix, prefix) != 0) return -1;
    const char* digits = name + prefix;
    const size_t count = std::strlen(digits);
    if (count == 0 || count > kMaxCodeDigits) return -1;
    int32_t code = 0;
    for (size_t i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return -1;
        code = code * 10 + (digits[i] - '0');
    }
    // Three digits reach 999, hence the check: "CHAR_065" gives 65, "CHAR_256" gives -1.
    return code < kFontGlyphCount ? code : -1;
}

void BuildFontGlyphs(const Scene& scene, FontGlyphs* font) {
    *font = FontGlyphs{};
    for (const auto& mesh : scene.meshes) {
        MeshGeometry* geometry = mesh->geometry.get();
        if (geometry == nullptr) continue;
        const int32_t code = GlyphCode(geometry->name.c_str());
        if (code < 0) continue;
        FontGlyph& glyph = font->glyphs[code];
        if (glyph.geometry != nullptr) continue;
        glyph.geometry = geometry;
        float height = 0.0f;
        MeasureGlyph(*geometry, &glyph, &height);
        if (height > font->lineHeight) font->lineHeight = height;
    }
}
