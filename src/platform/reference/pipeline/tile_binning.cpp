/*
 * Sorts a run's triangles into the screen tiles their bounding boxes touch, in two passes over the
 * same boxes: the first sizes each tile's slice of one shared index array, the second fills the
 * slices. Tile t's triangles then lie from entries[first[t]] up to entries[first[t + 1]]. Tile
 * numbers come straight from the boxes, so these must already be clipped to the scissor of ps, as
 * Rasterizer::Setup leaves them.
 */
#include "platform/reference/pipeline/tile_binning.h"

#include <algorithm>


namespace D3DReference {

void BinTriangles(const PixelState& ps, BinnedTriangles& run) {
    TileBins& bins = run.bins;
    const TriangleSetup* tris = run.setups.data();
    const size_t count = run.setups.size();
    bins.col0 = ps.x0 >> kTileShiftX;
    bins.row0 = ps.y0 >> kTileShiftY;
    bins.cols = ((ps.x1 - 1) >> kTileShiftX) - bins.col0 + 1;
    bins.rows = ((ps.y1 - 1) >> kTileShiftY) - bins.row0 + 1;
    bins.x1 = ps.x1;
    bins.y1 = ps.y1;
    const size_t tiles = static_cast<size_t>(bins.cols) * static_cast<size_t>(bins.rows);
    bins.first.assign(tiles + 1, 0);
    // Counting sort: tile sizes first, then each triangle into its tiles in draw order.
    auto forEachTile = [&](const TriangleSetup& t, auto&& visit) {
        if (t.xMin > t.xMax) return;
        const int c0 = (t.xMin >> kTileShiftX) - bins.col0, c1 = (t.xMax >> kTileShiftX) - bins.col0;
        const int r0 = (t.yMin >> kTileShiftY) - bins.row0, r1 = (t.yMax >> kTileShiftY) - bins.row0;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) visit(static_cast<size_t>(r) * static_cast<size_t>(bins.cols) + c);
        }
    };
    // Counts go in one slot late, so the running sum below leaves each tile's start in its own
    // slot: counts 2, 0, 3 become offsets 0, 2, 2, 5.
    for (size_t i = 0; i < count; ++i) forEachTile(tris[i], [&](size_t tile) { ++bins.first[tile + 1]; });
    for (size_t tile = 0; tile < tiles; ++tile) bins.first[tile + 1] += bins.first[tile];
    bins.entries.resize(bins.first[tiles]);
    thread_local std::vector<uint32_t> next;
    next.assign(bins.first.begin(), bins.first.end() - 1);
    for (size_t i = 0; i < count; ++i) {
        forEachTile(tris[i], [&](size_t tile) { bins.entries[next[tile]++] = static_cast<uint32_t>(i); });
    }
}

}  // namespace D3DReference
