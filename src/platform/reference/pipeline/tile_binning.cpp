#include "platform/reference/pipeline/tile_binning.h"

#include <algorithm>
#include <atomic>

#include "platform/reference/pipeline/raster_threads.h"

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
    for (size_t i = 0; i < count; ++i) forEachTile(tris[i], [&](size_t tile) { ++bins.first[tile + 1]; });
    for (size_t tile = 0; tile < tiles; ++tile) bins.first[tile + 1] += bins.first[tile];
    bins.entries.resize(bins.first[tiles]);
    thread_local std::vector<uint32_t> next;
    next.assign(bins.first.begin(), bins.first.end() - 1);
    for (size_t i = 0; i < count; ++i) {
        forEachTile(tris[i], [&](size_t tile) { bins.entries[next[tile]++] = static_cast<uint32_t>(i); });
    }
}

namespace {

void FillTile(const PixelState& ps, const BinnedTriangles* runs, int runCount, uint32_t tile) {
    const TileBins& grid = runs[0].bins;
    const int c = static_cast<int>(tile % static_cast<uint32_t>(grid.cols)) + grid.col0;
    const int r = static_cast<int>(tile / static_cast<uint32_t>(grid.cols)) + grid.row0;
    const int x0 = std::max(c << kTileShiftX, ps.x0), y0 = std::max(r << kTileShiftY, ps.y0);
    const int x1 = std::min((c + 1) << kTileShiftX, grid.x1), y1 = std::min((r + 1) << kTileShiftY, grid.y1);
    for (int i = 0; i < runCount; ++i) {
        const TileBins& bins = runs[i].bins;
        const uint32_t begin = bins.first[tile], end = bins.first[tile + 1];
        if (begin == end) continue;
        Rasterizer::FillRect(ps, runs[i].setups.data(), bins.entries.data() + begin, end - begin, x0, y0, x1, y1);
    }
}

}  // namespace

void FillTiles(const PixelState& ps, const BinnedTriangles* runs, int runCount, bool threaded) {
    const TileBins& grid = runs[0].bins;
    const size_t tiles = static_cast<size_t>(grid.cols) * static_cast<size_t>(grid.rows);
    thread_local std::vector<uint32_t> used;
    used.clear();
    for (size_t tile = 0; tile < tiles; ++tile) {
        for (int i = 0; i < runCount; ++i) {
            if (runs[i].bins.first[tile] != runs[i].bins.first[tile + 1]) {
                used.push_back(static_cast<uint32_t>(tile));
                break;
            }
        }
    }
    if (!threaded || used.size() <= 1 || RasterThreads::Count() <= 1) {
        for (uint32_t tile : used) FillTile(ps, runs, runCount, tile);
        return;
    }
    // Tiles are handed out one at a time, so a thread that drew cheap tiles takes more.
    std::atomic<size_t> next{0};
    const std::vector<uint32_t>& list = used;
    RasterThreads::Run([&](int) {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < list.size();
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            FillTile(ps, runs, runCount, list[i]);
        }
    });
}

}  // namespace D3DReference
