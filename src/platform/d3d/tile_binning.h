#pragma once
// The binning stage: the set-up triangles of a draw are sorted into square screen tiles, each
// tile keeping its triangles in draw order, and the raster threads take whole tiles. Every pixel
// belongs to one tile, so it is drawn by one thread in primitive order and the picture never
// depends on the number of threads; small-triangle draws share out as well as full-screen ones.

#include <cstdint>
#include <vector>

#include "platform/d3d/rasterizer.h"

namespace D3DReference {

// Tiles are kTileSize pixels square, aligned to multiples of kTileSize on the target.
constexpr int kTileShift = 6;
constexpr int kTileSize = 1 << kTileShift;

struct TileBins {
    int col0 = 0, row0 = 0;  // the first tile column and row of the grid
    int cols = 0, rows = 0;
    int x1 = 0, y1 = 0;             // the scissor's right and bottom edges (exclusive)
    std::vector<uint32_t> first;    // cols * rows + 1 offsets into entries
    std::vector<uint32_t> entries;  // triangle indices, tile after tile, in draw order
    std::vector<uint32_t> used;     // the tiles with at least one triangle, in row order
};

// Bins count triangles over the scissor of ps.
void BinTriangles(const PixelState& ps, const TriangleSetup* tris, size_t count, TileBins& bins);

// Fills every binned tile, on all raster threads or only on the calling one.
void FillTiles(const PixelState& ps, const TriangleSetup* tris, const TileBins& bins, bool threaded);

}  // namespace D3DReference
