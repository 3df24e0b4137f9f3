#pragma once
// The pictures of the 2D effects: each cut into 256x256 textures and drawn as a grid of screen
// quads at a position of the virtual 640x480 screen, with a blend mode and a modulating colour.
// A base name is loaded once and stays until the manager shuts down.

#include <cstdint>
#include <memory>

#include "platform/d3d/d3d8.h"
#include "render/image.h"

constexpr uint32_t kTileSize = 256;
constexpr uint32_t kMaxImageName = 256;

struct TiledImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t tilesX = 0;
    uint32_t tilesY = 0;
    bool hasAlpha = false;
    std::unique_ptr<int[]> tiles;  // texture slots, row by row: j * tilesX + i
    char name[kMaxImageName] = {};  // base name, in the caller's letter case
    char path[kMaxImageName] = {};  // the name it was loaded from, for reloading
};

// The pre-transformed vertex of screen quads (28 bytes).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

enum ImageBlendMode : int {
    kBlendNormal = 0,
    kBlendAdditive = 1,
    kBlendSubtractive = 2,
    kBlendMultiply = 3,
    kBlendInvert = 4,
};

// The blend states of one mode: change false leaves them as they are.
struct ImageBlend {
    bool change;
    bool enable;
    DWORD srcBlend;
    DWORD destBlend;
};

namespace ImageManager {

// (Re)creates the empty table. 0, or -1 when it cannot be allocated.
int Init();
// The index of the picture with path's base name (ignoring case), loading it on first use from
// `picture` when given, else from the file. -1 on failure.
int Load(const char* path, const Image* picture);
// Loads again every picture that the changed file is, each keeping its index and name. The
// number replaced, or -1 after the message when one does not load: it keeps its old picture.
int Reload(const char* changedPath);
// Draws the picture now with its top-left corner at (x, y) in virtual units. -1 for an index
// that holds no picture, else 0.
int Draw(int index, float x, float y, int blendMode, uint32_t colour);
// Releases every tile and picture. Always 0.
int Shutdown();

// The picture at index, or null.
const TiledImage* Get(int index);
int Count();

// The blend states of a mode for a translucent or opaque picture.
ImageBlend BlendFor(int blendMode, bool translucent);
// The four vertices of tile (i, j) of a picture drawn at (x, y), still in virtual units.
void TileQuad(const TiledImage& image, uint32_t i, uint32_t j, float x, float y, ScreenVertex quad[4]);

}  // namespace ImageManager
