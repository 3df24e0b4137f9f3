// Writes the debug font texture (a 256x256 Targa with one 16x16 cell per character code 32 to
// 122) and its glyph table from the one font definition, so that the two always belong together.
//
//   make_debug_font <texture.tga> <table.inc>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "font_definition.h"

namespace {

constexpr int kTextureSize = 256;
constexpr int kCellSize = 16;
constexpr int kCellsPerRow = kTextureSize / kCellSize;
constexpr int kFirstCode = 32;
constexpr int kLastCode = 122;
constexpr int kGlyphCount = kLastCode - kFirstCode + 1;
constexpr int kDesignRows = 7;
constexpr int kLowerToUpper = 'a' - 'A';
constexpr int kTargaHeaderSize = 18;
constexpr uint8_t kTargaTrueColour = 2;
constexpr uint8_t kTargaTopLeft = 0x20;
constexpr uint8_t kTargaBits = 24;

struct GlyphRecord {
    int code, cellX, cellY, cellWidth, cellHeight, originX, originY, advance, boxX, boxY, boxWidth, boxHeight;
};

const debugfont::GlyphDesign* DesignOf(int code) {
    if (code >= 'a' && code <= 'z') code -= kLowerToUpper;
    for (const debugfont::GlyphDesign& d : debugfont::kDesigns) {
        if (d.code == code) return &d;
    }
    return nullptr;
}

// Where design column (or row) i of n starts when n cells are widened to `size` pixels.
int Edge(int i, int n, int size) { return static_cast<int>(std::lround(static_cast<double>(i) * size / n)); }

bool Check(const debugfont::GlyphDesign& d) {
    const size_t columns = strlen(d.rows[0]);
    for (const char* row : d.rows) {
        if (strlen(row) != columns) return false;
    }
    const int left = d.originX + debugfont::kBoxX;
    return columns > 0 && d.boxWidth >= static_cast<int>(columns) && left >= 0 && left + d.boxWidth <= kCellSize;
}

void Draw(const debugfont::GlyphDesign& d, const GlyphRecord& g, std::vector<uint8_t>* pixels) {
    const int columns = static_cast<int>(strlen(d.rows[0]));
    const int left = g.cellX + g.originX + g.boxX;
    const int top = g.cellY + g.originY + g.boxY;
    for (int r = 0; r < kDesignRows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (d.rows[r][c] != '#') continue;
            for (int y = Edge(r, kDesignRows, g.boxHeight); y < Edge(r + 1, kDesignRows, g.boxHeight); ++y) {
                for (int x = Edge(c, columns, g.boxWidth); x < Edge(c + 1, columns, g.boxWidth); ++x) {
                    const size_t at = (static_cast<size_t>(top + y) * kTextureSize + static_cast<size_t>(left + x)) * 3;
                    (*pixels)[at] = (*pixels)[at + 1] = (*pixels)[at + 2] = 0xFF;
                }
            }
        }
    }
}

bool WriteTarga(const char* path, const std::vector<uint8_t>& pixels) {
    uint8_t header[kTargaHeaderSize] = {};
    header[2] = kTargaTrueColour;
    header[12] = kTextureSize & 0xFF;
    header[13] = kTextureSize >> 8;
    header[14] = kTextureSize & 0xFF;
    header[15] = kTextureSize >> 8;
    header[16] = kTargaBits;
    header[17] = kTargaTopLeft;
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    const bool ok = fwrite(header, sizeof header, 1, file) == 1 && fwrite(pixels.data(), pixels.size(), 1, file) == 1;
    return fclose(file) == 0 && ok;
}

bool WriteTable(const char* path, const std::vector<GlyphRecord>& glyphs) {
    FILE* file = fopen(path, "w");
    if (!file) return false;
    fprintf(file, "// Made by tools/make_debug_font from its font definition; do not edit.\n");
    fprintf(file, "// code, cell x, y, w, h, origin x, y, advance, box x, y, w, h\n");
    for (const GlyphRecord& g : glyphs) {
        fprintf(file, "{%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d},\n", g.code, g.cellX, g.cellY, g.cellWidth,
                g.cellHeight, g.originX, g.originY, g.advance, g.boxX, g.boxY, g.boxWidth, g.boxHeight);
    }
    return fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_debug_font <texture.tga> <table.inc>\n");
        return 2;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(kTextureSize) * kTextureSize * 3, 0);
    std::vector<GlyphRecord> glyphs;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        const int number = code - kFirstCode;
        GlyphRecord g{code, kCellSize * (number % kCellsPerRow), kCellSize * (number / kCellsPerRow), kCellSize,
                      kCellSize, debugfont::kBlankOriginX, debugfont::kBlankOriginY, debugfont::kBlankAdvance, 0, 0,
                      1, 1};
        if (code != ' ') {
            const debugfont::GlyphDesign* d = DesignOf(code);
            if (!d || !Check(*d)) {
                fprintf(stderr, "make_debug_font: no valid design for code %d\n", code);
                return 1;
            }
            g.originX = d->originX;
            g.originY = debugfont::kOriginY;
            g.advance = d->advance;
            g.boxX = debugfont::kBoxX;
            g.boxY = -debugfont::kBoxHeight;
            g.boxWidth = d->boxWidth;
            g.boxHeight = debugfont::kBoxHeight;
            Draw(*d, g, &pixels);
        }
        glyphs.push_back(g);
    }
    static_assert(kGlyphCount == 91);
    if (!WriteTarga(argv[1], pixels)) {
        fprintf(stderr, "make_debug_font: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!WriteTable(argv[2], glyphs)) {
        fprintf(stderr, "make_debug_font: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
