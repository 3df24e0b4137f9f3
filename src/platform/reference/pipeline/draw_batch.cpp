#include "platform/reference/pipeline/draw_batch.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/reference/pipeline/raster_threads.h"

namespace D3DReference {
namespace {

// Below this many pixels of work a batch fills on the calling thread: waking the others costs
// more than it saves.
constexpr double kThreadedBatchPixels = 16384.0;

constexpr int kTileWidth = 1 << kTileShiftX;
constexpr int kTileHeight = 1 << kTileShiftY;

constexpr uint32_t kNoTile = UINT32_MAX;

// The next tile of a range from its front (its owner) or its back (a helper), or kNoTile.
uint32_t TakeFront(DrawBatch::TileRange& range) {
    uint64_t bounds = range.bounds.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t front = static_cast<uint32_t>(bounds >> 32), back = static_cast<uint32_t>(bounds);
        if (front >= back) return kNoTile;
        if (range.bounds.compare_exchange_weak(bounds, bounds + (uint64_t{1} << 32), std::memory_order_relaxed)) {
            return front;
        }
    }
}

uint32_t TakeBack(DrawBatch::TileRange& range) {
    uint64_t bounds = range.bounds.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t front = static_cast<uint32_t>(bounds >> 32), back = static_cast<uint32_t>(bounds);
        if (front >= back) return kNoTile;
        if (range.bounds.compare_exchange_weak(bounds, bounds - 1, std::memory_order_relaxed)) return back - 1;
    }
}

}  // namespace

BinnedTriangles* DrawBatch::TakeRuns(int count) {
    if (runs_.size() < static_cast<size_t>(runsUsed_) + static_cast<size_t>(count)) {
        runs_.resize(static_cast<size_t>(runsUsed_) + static_cast<size_t>(count));
    }
    lastRuns_ = runsUsed_;
    lastRunCount_ = static_cast<uint32_t>(count);
    runsUsed_ += static_cast<uint32_t>(count);
    return &runs_[lastRuns_];
}

bool DrawBatch::StartItem(int targetWidth) {
    const int cols = (targetWidth + kTileWidth - 1) >> kTileShiftX;
    // Items of one batch share a target; a caller that forgot to fill before changing it
    // still gets every item drawn, in order.
    const bool filled = !items_.empty() && cols != gridCols_;
    if (filled) Fill();
    gridCols_ = cols;
    return filled;
}

void DrawBatch::AddToTiles(int col0, int row0, int col1, int row1, const BinnedTriangles* runs, int runCount) {
    const uint32_t item = static_cast<uint32_t>(items_.size() - 1);
    const size_t needed = static_cast<size_t>(row1 + 1) * static_cast<size_t>(gridCols_);
    if (tileItems_.size() < needed) tileItems_.resize(needed);
    for (int r = row0; r <= row1; ++r) {
        for (int c = col0; c <= col1; ++c) {
            if (runs) {
                // A draw touches the tiles its triangles were binned into.
                const TileBins& g = runs[0].bins;
                const size_t local = static_cast<size_t>(r - g.row0) * static_cast<size_t>(g.cols) +
                                     static_cast<size_t>(c - g.col0);
                bool any = false;
                for (int i = 0; i < runCount && !any; ++i) {
                    any = runs[i].bins.first[local] != runs[i].bins.first[local + 1];
                }
                if (!any) continue;
            }
            const uint32_t key = static_cast<uint32_t>(r * gridCols_ + c);
            std::vector<uint32_t>& list = tileItems_[key];
            if (list.empty()) touched_.push_back(key);
            list.push_back(item);
            ++tileEntries_;
        }
    }
}

void DrawBatch::AddDraw(const PixelState& ps, int targetWidth) {
    if (StartItem(targetWidth)) runsUsed_ = lastRuns_ + lastRunCount_;  // this draw's runs stay taken
    const BinnedTriangles* runs = &runs_[lastRuns_];
    draws_.push_back(DrawItem{ps, lastRuns_, lastRunCount_});
    items_.push_back(Item{Kind::kDraw, static_cast<uint32_t>(draws_.size() - 1)});
    for (uint32_t i = 0; i < lastRunCount_; ++i) {
        triangles_ += runs[i].setups.size();
        binOffsets_ += runs[i].bins.first.size();
        pixels_ += runs[i].pixels;
    }
    const TileBins& g = runs[0].bins;
    if (g.cols <= 0 || g.rows <= 0) return;
    AddToTiles(g.col0, g.row0, g.col0 + g.cols - 1, g.row0 + g.rows - 1, runs, static_cast<int>(lastRunCount_));
}

void DrawBatch::AddClear(const ClearItem& clear, int targetWidth) {
    if (clear.x0 >= clear.x1 || clear.y0 >= clear.y1) return;
    StartItem(targetWidth);
    clears_.push_back(clear);
    items_.push_back(Item{Kind::kClear, static_cast<uint32_t>(clears_.size() - 1)});
    pixels_ += static_cast<double>(clear.x1 - clear.x0) * static_cast<double>(clear.y1 - clear.y0);
    AddToTiles(clear.x0 >> kTileShiftX, clear.y0 >> kTileShiftY, (clear.x1 - 1) >> kTileShiftX,
               (clear.y1 - 1) >> kTileShiftY, nullptr, 0);
}

void DrawBatch::AddCopy(const CopyItem& copy, int targetWidth) {
    if (copy.x0 >= copy.x1 || copy.y0 >= copy.y1) return;
    StartItem(targetWidth);
    copies_.push_back(copy);
    items_.push_back(Item{Kind::kCopy, static_cast<uint32_t>(copies_.size() - 1)});
    pixels_ += static_cast<double>(copy.x1 - copy.x0) * static_cast<double>(copy.y1 - copy.y0);
    AddToTiles(copy.x0 >> kTileShiftX, copy.y0 >> kTileShiftY, (copy.x1 - 1) >> kTileShiftX,
               (copy.y1 - 1) >> kTileShiftY, nullptr, 0);
}

void DrawBatch::FillTile(uint32_t key) const {
    const int c = static_cast<int>(key % static_cast<uint32_t>(gridCols_));
    const int r = static_cast<int>(key / static_cast<uint32_t>(gridCols_));
    const int tx0 = c * kTileWidth, ty0 = r * kTileHeight;
    const int tx1 = tx0 + kTileWidth, ty1 = ty0 + kTileHeight;
    for (const uint32_t itemIndex : tileItems_[key]) {
        const Item& item = items_[itemIndex];
        if (item.kind == Kind::kCopy) {
            const CopyItem& k = copies_[item.index];
            const int x0 = std::max(tx0, k.x0), x1 = std::min(tx1, k.x1);
            const int y0 = std::max(ty0, k.y0), y1 = std::min(ty1, k.y1);
            for (int y = y0; y < y1; ++y) {
                const uint32_t* from = k.from + static_cast<size_t>(y - k.y0) * static_cast<size_t>(k.fromPitch) +
                                       (x0 - k.x0);
                std::memcpy(k.to + static_cast<size_t>(y) * static_cast<size_t>(k.toPitch) + x0, from,
                            static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
            }
            continue;
        }
        if (item.kind == Kind::kClear) {
            const ClearItem& k = clears_[item.index];
            const int x0 = std::max(tx0, k.x0), x1 = std::min(tx1, k.x1);
            const int y0 = std::max(ty0, k.y0), y1 = std::min(ty1, k.y1);
            for (int y = y0; y < y1; ++y) {
                if (k.color) {
                    uint32_t* row = k.color + static_cast<size_t>(y) * static_cast<size_t>(k.colorPitch);
                    std::fill(row + x0, row + x1, k.colorValue);
                }
                // A depth surface may be smaller than the target's tiles reach.
                if (y >= k.depthHeight) continue;
                const int dx1 = std::min(x1, k.depthWidth);
                if (x0 >= dx1) continue;
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(k.depthPitch);
                if (k.depth) std::fill(k.depth + at + x0, k.depth + at + dx1, k.depthValue);
                if (k.stencil) std::fill(k.stencil + at + x0, k.stencil + at + dx1, k.stencilValue);
            }
            continue;
        }
        const DrawItem& draw = draws_[item.index];
        const PixelState& ps = draw.ps;
        const BinnedTriangles* runs = &runs_[draw.firstRun];
        const TileBins& g = runs[0].bins;
        const int x0 = std::max(tx0, ps.x0), y0 = std::max(ty0, ps.y0);
        const int x1 = std::min(tx1, g.x1), y1 = std::min(ty1, g.y1);
        const size_t local =
            static_cast<size_t>(r - g.row0) * static_cast<size_t>(g.cols) + static_cast<size_t>(c - g.col0);
        for (uint32_t i = 0; i < draw.runCount; ++i) {
            const TileBins& bins = runs[i].bins;
            const uint32_t begin = bins.first[local], end = bins.first[local + 1];
            if (begin == end) continue;
            Rasterizer::FillRect(ps, runs[i].setups.data(), bins.entries.data() + begin, end - begin, x0, y0, x1, y1);
        }
    }
}

void DrawBatch::Start() {
    if (items_.empty() || started_) return;
    started_ = true;
    const bool threaded = pixels_ >= kThreadedBatchPixels && touched_.size() > 1 && RasterThreads::Count() > 1;
    if (!threaded) {
        RasterThreads::Wait();  // an earlier batch still filling comes first
        for (const uint32_t key : touched_) FillTile(key);
        return;
    }
    // Each part takes a run of neighbouring tiles (which share texels and triangles) from its
    // front; a part done with its own takes single tiles from the back of the others, so that
    // all finish together.
    std::sort(touched_.begin(), touched_.end());
    const int parts = RasterThreads::Count();
    const size_t count = touched_.size();
    if (ranges_.size() < static_cast<size_t>(parts)) ranges_ = std::vector<TileRange>(static_cast<size_t>(parts));
    for (int p = 0; p < parts; ++p) {
        const uint64_t front = count * static_cast<size_t>(p) / static_cast<size_t>(parts);
        const uint64_t back = count * static_cast<size_t>(p + 1) / static_cast<size_t>(parts);
        ranges_[static_cast<size_t>(p)].bounds.store(front << 32 | back, std::memory_order_relaxed);
    }
    RasterThreads::Start([this, parts](int part) {
        for (;;) {
            const uint32_t tile = TakeFront(ranges_[static_cast<size_t>(part)]);
            if (tile == kNoTile) break;
            FillTile(touched_[tile]);
        }
        for (int k = 1; k < parts; ++k) {
            TileRange& other = ranges_[static_cast<size_t>((part + k) % parts)];
            for (;;) {
                const uint32_t tile = TakeBack(other);
                if (tile == kNoTile) break;
                FillTile(touched_[tile]);
            }
        }
    });
}

void DrawBatch::Wait() {
    if (!started_) return;
    RasterThreads::Wait();
    started_ = false;
    for (const uint32_t key : touched_) tileItems_[key].clear();
    touched_.clear();
    draws_.clear();
    clears_.clear();
    copies_.clear();
    items_.clear();
    runsUsed_ = 0;
    triangles_ = 0;
    tileEntries_ = 0;
    binOffsets_ = 0;
    pixels_ = 0.0;
}

}  // namespace D3DReference
