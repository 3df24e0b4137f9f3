#pragma once
// The binning stage: the set-up triangles of a draw are sorted into square screen tiles, each
// tile keeping its triangles in draw order, and the raster threads take whole tiles (draw_batch.h). Every pixel
// belongs to one tile, so it is drawn by one thread in primitive order and the picture never
// depends on the number of threads; small-triangle draws share out as well as full-screen ones.

#include <cstdint>
#include <vector>

#include "platform/reference/pipeline/rasterizer.h"

namespace D3DReference {

// Tiles are 1 << kTileShiftX pixels wide and 1 << kTileShiftY tall, aligned to multiples of
// their size on the target: wide, because every cut of a row costs a span set-up, and short
// enough that a frame has dozens of tiles to share out.
constexpr int kTileShiftX = 8;
constexpr int kTileShiftY = 5;

struct TileBins {
    int col0 = 0, row0 = 0;  // the first tile column and row of the grid
    int cols = 0, rows = 0;
    int x1 = 0, y1 = 0;             // the scissor's right and bottom edges (exclusive)
    std::vector<uint32_t> first;    // cols * rows + 1 offsets into entries
    std::vector<uint32_t> entries;  // triangle indices, tile after tile, in draw order
};

// A run of a draw's consecutive triangles after set-up, binned on its own.
struct BinnedTriangles {
    std::vector<TriangleSetup> setups;
    float pixels = 0.0f;  // covered area
    TileBins bins;
};

// Bins the run's triangles over the scissor of ps.
void BinTriangles(const PixelState& ps, BinnedTriangles& run);

}  // namespace D3DReference
