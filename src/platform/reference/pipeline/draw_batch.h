#pragma once
// Draws, clears and copies wait in a batch until something needs their pixels (a present, a lock, a
// copy, another target). The batch then fills tile after tile on the raster threads, each tile
// running its items in submission order: a frame of many small draws shares out as well as one
// big draw, the threads wake once per batch instead of once per draw, and every pixel is still
// drawn by one thread in submission order, so the picture never depends on the thread count.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/reference/pipeline/rasterizer.h"
#include "platform/reference/pipeline/tile_binning.h"

namespace D3DReference {

// A clear of one rectangle of stored pixels (samples, for a multisampled target).
struct ClearItem {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t* color = nullptr;  // null when the colour is not cleared
    int colorPitch = 0;
    uint32_t colorValue = 0;
    uint32_t* depth = nullptr;    // null when depth is not cleared
    uint8_t* stencil = nullptr;   // null when stencil is not cleared
    int depthPitch = 0, depthWidth = 0, depthHeight = 0;
    uint32_t depthValue = 0;
    uint8_t stencilValue = 0;
};

// A copy into one rectangle of the target's stored pixels from another surface of the same
// kind, whose pixels are final before the batch fills (no item of the batch writes them).
struct CopyItem {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // in the target
    const uint32_t* from = nullptr;      // the source pixel copied to (x0, y0)
    int fromPitch = 0;
    uint32_t* to = nullptr;              // the target's pixels
    int toPitch = 0;
};

// A batch holds more than this many set-up triangles, items, tile entries or bin offsets only
// when one draw alone is bigger: beyond that it fills first, so that waiting work stays a few
// tens of megabytes even for thousands of full-screen draws into an 8192 x 8192 target.
constexpr size_t kMaxBatchTriangles = size_t{1} << 17;
constexpr size_t kMaxBatchItems = 4096;
constexpr size_t kMaxBatchTileEntries = size_t{1} << 20;
constexpr size_t kMaxBatchBinOffsets = size_t{1} << 21;

class DrawBatch {
public:
    // `count` empty runs for the next draw's set-up; they stay valid (and keep what was set up in
    // them) until the next TakeRuns, through AddDraw and Fill.
    BinnedTriangles* TakeRuns(int count);
    // Adds the draw whose runs were taken last (binned by BinTriangles), or a clear, on a target
    // `targetWidth` stored pixels wide. All the items of a batch share one target.
    void AddDraw(const PixelState& ps, int targetWidth);
    void AddClear(const ClearItem& clear, int targetWidth);
    void AddCopy(const CopyItem& copy, int targetWidth);

    bool Empty() const { return items_.empty(); }
    bool Full() const {
        return triangles_ >= kMaxBatchTriangles || items_.size() >= kMaxBatchItems ||
               tileEntries_ >= kMaxBatchTileEntries || binOffsets_ >= kMaxBatchBinOffsets;
    }

    // Fills every waiting item and empties the batch.
    void Fill() {
        Start();
        Wait();
    }
    // Fill in two halves: Start hands the tiles to the raster threads (or, for a little work,
    // fills them at once on the caller); Wait returns when all are filled and empties the
    // batch. Between the two nothing may be added, and nothing the items touch may change.
    void Start();
    void Wait();
    bool Started() const { return started_; }

    // The tiles [front, back) of touched_ one part of a fill owns, packed front << 32 | back;
    // on a line of its own, as every thread of the fill takes tiles from it.
    struct alignas(64) TileRange {
        std::atomic<uint64_t> bounds{0};
    };

private:
    struct DrawItem {
        PixelState ps;
        uint32_t firstRun = 0, runCount = 0;
    };
    enum class Kind : uint8_t { kDraw, kClear, kCopy };
    struct Item {
        Kind kind;
        uint32_t index;  // into draws_, clears_ or copies_
    };

    bool StartItem(int targetWidth);  // true when it had to fill the batch first
    void AddToTiles(int col0, int row0, int col1, int row1, const BinnedTriangles* runs, int runCount);
    void FillTile(uint32_t tile) const;

    std::vector<BinnedTriangles> runs_;  // slots reused from batch to batch
    uint32_t runsUsed_ = 0, lastRuns_ = 0, lastRunCount_ = 0;
    std::vector<DrawItem> draws_;
    std::vector<ClearItem> clears_;
    std::vector<CopyItem> copies_;
    std::vector<Item> items_;
    // The items touching each tile of the target's grid (row-major, gridCols_ across), in
    // submission order, and the tiles touched so far.
    std::vector<std::vector<uint32_t>> tileItems_;
    std::vector<uint32_t> touched_;
    int gridCols_ = 0;
    size_t triangles_ = 0;
    size_t tileEntries_ = 0;  // in tileItems_
    size_t binOffsets_ = 0;   // in the taken runs' bins
    double pixels_ = 0.0;
    bool started_ = false;
    std::vector<TileRange> ranges_;  // one per part of the fill
};

}  // namespace D3DReference
