#pragma once
// A level's texels in 4x4 blocks of 64 bytes, one cache line each, blocks in row order: a
// bilinear footprint then touches one line, or two or four at block edges, where the rows of
// a row-major level always take two.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace D3DReference {

constexpr int kTileSide = 4;
constexpr int kTileTexels = kTileSide * kTileSide;
constexpr size_t kTileAlignment = 64;  // a block starts a cache line
// Larger levels keep only their row-major texels: a copy of 2048x2048 is already 16 MB, and
// levels that large are magnified, where rows are read in order anyway.
constexpr int kMaxTiledSide = 2048;

// Texels (with the padding of partial blocks) of a tiled w x h level.
inline size_t TiledTexelCount(int w, int h) {
    return static_cast<size_t>((w + kTileSide - 1) / kTileSide) * static_cast<size_t>((h + kTileSide - 1) / kTileSide) *
           kTileTexels;
}

// log2 of the texels of one row of blocks, for power-of-two widths: 16 * max(w / 4, 1).
inline int TileRowShift(int widthShift) { return (widthShift > 2 ? widthShift : 2) + 2; }

// The parts of a tiled index that come from x and from y; their sum addresses texel (x, y).
inline int TiledColumn(int x) { return ((x & ~(kTileSide - 1)) << 2) | (x & (kTileSide - 1)); }
inline int TiledRow(int y, int blockRowTexels) {
    return (y >> 2) * blockRowTexels + ((y & (kTileSide - 1)) << 2);
}

// Copies a row-major w x h level into `tiled` (TiledTexelCount texels); padding texels are 0.
void TileTexels(const uint32_t* rows, int w, int h, uint32_t* tiled);

struct AlignedFree {
    void operator()(uint32_t* p) const;
};
using TiledBuffer = std::unique_ptr<uint32_t[], AlignedFree>;

// A 64-byte aligned buffer of `count` texels, or null when memory runs out.
TiledBuffer AllocateTiled(size_t count);

}  // namespace D3DReference
