// Tiling of row-major levels into 4x4 blocks.

#include "platform/reference/spans/tiled_texels.h"

#include <cstring>
#include <new>

namespace D3DReference {

// Partial blocks are padded with zeros, so no cell of `tiled` stays unset.
void TileTexels(const uint32_t* rows, int w, int h, uint32_t* tiled) {
    const int blocksX = (w + kTileSide - 1) / kTileSide, blocksY = (h + kTileSide - 1) / kTileSide;
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            // Blocks lie row by row: with w = 6 there are two per row, and block (1, 1) starts at
            // (1 * 2 + 1) * 16 = 48.
            uint32_t* block = tiled + (static_cast<size_t>(by) * blocksX + bx) * kTileTexels;
            // The last column of blocks may be narrower: for w = 6, x0 = 4 leaves cols = 2, which
            // keeps the copy inside the source row.
            const int x0 = bx * kTileSide, cols = w - x0 < kTileSide ? w - x0 : kTileSide;
            for (int r = 0; r < kTileSide; ++r) {
                const int y = by * kTileSide + r;
                uint32_t* to = block + r * kTileSide;
                if (y >= h) {
                    std::memset(to, 0, kTileSide * sizeof *to);
                    continue;
                }
                std::memcpy(to, rows + static_cast<size_t>(y) * w + x0, static_cast<size_t>(cols) * sizeof *to);
                for (int c = cols; c < kTileSide; ++c) to[c] = 0;
            }
        }
    }
}

// Memory from the aligned operator new[] must go back through the aligned delete[].
void AlignedFree::operator()(uint32_t* p) const { ::operator delete[](p, std::align_val_t(kTileAlignment)); }

// The texels are uninitialised until TileTexels fills them.
TiledBuffer AllocateTiled(size_t count) {
    return TiledBuffer(static_cast<uint32_t*>(
        ::operator new[](count * sizeof(uint32_t), std::align_val_t(kTileAlignment), std::nothrow)));
}

}  // namespace D3DReference
