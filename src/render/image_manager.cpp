/*
 * Keeps pictures as grids of 256x256 textures under integer indices and draws them in 640x480
 * screen coordinates. Load looks for the name first, then decodes the file, cuts it into tiles and
 * stores the record. Reload puts a new record under the old index, so indices held by callers stay
 * good. The textures belong to ResourceManager, so each path that drops a record with finished
 * tiles first gives their slots back through ReleaseTiles. Draw relies on the row-by-row tile
 * order that MakeTiles lays down.
 */
#include "render/image_manager.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "files/path.h"
#include "platform/base/handle_table.h"
#include "platform/base/text_case.h"
#include "render/display_device.h"
#include "render/picture_change.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "render/resource_manager.h"
#include "platform/base/try_allocate.h"

namespace ImageManager {
namespace {

using ImageTable = HandleTable<std::unique_ptr<TiledImage>>;

// Built on first use, so it does not depend on the order in which globals are constructed.
ImageTable& Table() {
    static ImageTable table;
    return table;
}

// A half-texel shift lines texel centres up with pixel centres at 640x480.
constexpr float kTexelCentre = 0.5f;
constexpr float kTileExtent = static_cast<float>(kTileSize);
// Corners are top left, top right, bottom left, bottom right, as TileQuad writes them. The two
// triangles wind in opposite directions, so culling must be off when they are drawn.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 2, 3};
constexpr uint32_t kQuadVertices = 4;
constexpr uint32_t kQuadTriangles = 2;
constexpr uint32_t kOpaqueAlpha = 0xFF;

// Rounds up without adding first, so it cannot overflow: 640 pixels give 3 tiles, 512 give 2 and 0
// give none.
uint32_t TileCount(uint32_t pixels) { return pixels / kTileSize + (pixels % kTileSize != 0 ? 1 : 0); }

int FindByName(const char* key) {
    ImageTable& table = Table();
    for (int i = table.First(); i != -1; i = table.Next(i)) {
        if (EqualsIgnoringCase((*table.Get(i))->name, key)) return i;
    }
    return -1;
}

// Opaque pictures take 16 bits per texel. Those with alpha take 32 where the adapter supports such
// textures in the current mode, and otherwise, or when the mode or Direct3D object is absent, 4
// bits per channel.
D3DFORMAT TileFormat(bool hasAlpha) {
    if (!hasAlpha) return D3DFMT_R5G6B5;
    const DisplayMode* mode = DisplayDevice::GetCurrentMode();
    IDirect3D8* d3d = DisplayDevice::GetD3D();
    if (mode && d3d &&
        SUCCEEDED(d3d->CheckDeviceFormat(mode->adapter, D3DDEVTYPE_HAL, static_cast<D3DFORMAT>(mode->format), 0,
                                         D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8))) {
        return D3DFMT_A8R8G8B8;
    }
    return D3DFMT_A4R4G4B4;
}

// made counts the slots filled from the front, so this serves a half-built picture as well as a
// whole one.
void ReleaseTiles(const TiledImage& image, uint32_t made) {
    for (uint32_t k = 0; k < made; ++k) ResourceManager::ReleaseSlot(image.tiles[k]);
}

// Cuts the working picture into 256x256 textures, row by row. -1 when one cannot be made
// (the tiles made so far are released).
int MakeTiles(TiledImage& image, const Image& working, D3DFORMAT format) {
    // One scratch tile is refilled for each texture, so an edge tile would show the previous
    // tile's pixels if its rest were not cleared.
    Image tile;
    const ImageDesc desc{kTileSize, kTileSize, 0, working.Format()};
    if (tile.Create(desc, nullptr, nullptr) != 0) return -1;
    const size_t tileBytes = static_cast<size_t>(kTileSize) * tile.descriptor.pitch;
    uint32_t made = 0;
    for (uint32_t j = 0; j < image.tilesY; ++j) {
        for (uint32_t i = 0; i < image.tilesX; ++i) {
            // Edge tiles are only partly covered; a cleared rest keeps filtering at the edge clean.
            const bool partial = (i + 1) * kTileSize > image.width || (j + 1) * kTileSize > image.height;
            if (partial) memset(tile.pixels, 0, tileBytes);
            // Asks for a full tile and leaves the clipping to CopyRect. In a picture 640 wide the
            // third tile starts at 512 and receives 128 columns.
            tile.CopyRect(working, static_cast<int>(i * kTileSize), static_cast<int>(j * kTileSize),
                          static_cast<int>(kTileSize), static_cast<int>(kTileSize), 0, 0);
            const int slot = ResourceManager::CreateTexture(tile, format);
            if (slot == -1) {
                ReleaseTiles(image, made);
                return -1;
            }
            image.tiles[made++] = slot;
        }
    }
    return 0;
}

// The texture's colour is multiplied by the vertex colour, which TileQuad makes white, and its
// alpha by that of the colour argument. The argument therefore fades a picture but does not tint
// it.
void SetDrawStates(uint32_t colour) {
    using namespace DisplayDevice;
    SetRenderState(D3DRS_TEXTUREFACTOR, colour);
    SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // Clamping stops linear filtering from blending a tile's border with its opposite side, which
    // would show as seams.
    SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

// Cuts a picture into a new tiled image. Null when memory or a texture runs out, or when its
// tiles would pass the texture budget (refused before the working picture is made).
std::unique_ptr<TiledImage> Build(const Image& picture, const char* path) {
    auto image = std::make_unique<TiledImage>();
    image->width = picture.Width();
    image->height = picture.Height();
    image->tilesX = TileCount(image->width);
    image->tilesY = TileCount(image->height);
    image->hasAlpha = picture.Format().alphaMask != 0;

    const D3DFORMAT format = TileFormat(image->hasAlpha);
    // The product is taken in 64 bits so that large tile counts cannot wrap below the budget. A
    // 640x480 picture needs 3 x 2 = 6 tiles.
    const uint64_t tileCount = static_cast<uint64_t>(image->tilesX) * image->tilesY;
    const uint64_t bytes = tileCount * ResourceManager::TextureBytes(kTileSize, kTileSize, format);
    if (bytes > ResourceManager::TextureBytesLeft()) {
        char what[kMaxImageName + 32];
        snprintf(what, sizeof what, "%s (%ux%u)", path, image->width, image->height);
        ResourceManager::TraceBudgetRefusal(what, bytes);
        return nullptr;
    }

    Image working;
    // The working copy keeps the picture's size in a 32-bit format. MakeTiles gives its scratch
    // tile the same format, as CopyRect requires.
    const ImageDesc desc{image->width, image->height, 0, image->hasAlpha ? FormatA8R8G8B8 : FormatX8R8G8B8};
    if (working.Create(desc, nullptr, nullptr) != 0 || working.Resample(picture) != 0) return nullptr;

    image->tiles = TryAllocate<int>(tileCount);
    if (!image->tiles) return nullptr;
    if (MakeTiles(*image, working, format) != 0) return nullptr;
    return image;
}

// Adds a built picture; when the table cannot grow its tiles are released and -1 returned.
int Keep(std::unique_ptr<TiledImage> image) {
    // The caller's record is moved only once an entry exists, so a throw from Add leaves it here
    // with its tile list intact.
    int index = -1;
    try {
        index = Table().Add(nullptr);  // the picture stays here until its entry exists
    } catch (const std::bad_alloc&) {
        ReleaseTiles(*image, image->tilesX * image->tilesY);
        return -1;
    }
    *Table().Get(index) = std::move(image);
    return index;
}

// Text that is too long is cut to fit and still terminated.
void KeepName(char (&destination)[kMaxImageName], const char* text) {
    snprintf(destination, sizeof destination, "%s", text);
}

// A picture read or built on the way to a load fails it when memory runs out.
std::unique_ptr<TiledImage> DecodeAndBuild(const char* path, const Image* picture) {
    try {
        Image decoded;
        if (!picture) {
            if (decoded.Load(path, true) != 0) return nullptr;
            picture = &decoded;
        }
        return Build(*picture, path);
    } catch (const std::bad_alloc&) {
        Trace("Out of memory loading %s\n", path);
        return nullptr;
    }
}

}  // namespace

int Init() {
    Shutdown();
    return 0;
}

// Slots go back before the table is replaced, since the tile lists vanish with it. Indices and
// pointers handed out earlier are no longer valid.
int Shutdown() {
    ImageTable& table = Table();
    for (int i = table.First(); i != -1; i = table.Next(i)) {
        const TiledImage& image = **table.Get(i);
        ReleaseTiles(image, image.tilesX * image.tilesY);
    }
    table = ImageTable();
    return 0;
}

// Pictures are told apart by the key that PathBaseName makes, not by the whole path. When the key
// is already present its index is returned, and neither the file nor the given picture is looked
// at.
int Load(const char* path, const Image* picture) {
    if (!path) return -1;
    char key[kMaxPath];
    if (PathBaseName(key, path) != 0) return -1;
    const int existing = FindByName(key);
    if (existing != -1) return existing;

    std::unique_ptr<TiledImage> image = DecodeAndBuild(path, picture);
    if (!image) return -1;
    std::memcpy(image->name, key, sizeof image->name);
    KeepName(image->path, path);
    return Keep(std::move(image));
}

// Returns how many pictures were replaced, or -1 at the first that fails; those replaced before it
// stay replaced. Pointers obtained from Get for a replaced picture dangle afterwards.
int Reload(const char* changedPath) {
    ImageTable& table = Table();
    int replaced = 0;
    for (int i = table.First(); i != -1; i = table.Next(i)) {
        std::unique_ptr<TiledImage>& entry = *table.Get(i);
        // A picture handed over in memory has no file to read again.
        if (entry->path[0] == '\0' || !ChangeAffectsPicture(entry->path, changedPath)) continue;
        // The new picture is complete before the old one is released, so a failure leaves the old
        // one in use. For that moment the texture budget has to hold both.
        std::unique_ptr<TiledImage> image = DecodeAndBuild(entry->path, nullptr);
        if (!image) {
            ErrorBox("Error loading %s", entry->path);
            return -1;
        }
        std::memcpy(image->name, entry->name, sizeof image->name);
        std::memcpy(image->path, entry->path, sizeof image->path);
        ReleaseTiles(*entry, entry->tilesX * entry->tilesY);
        entry = std::move(image);
        Trace("Reloaded picture %s\n", entry->path);
        ++replaced;
    }
    return replaced;
}

// Null for an index without an entry. The pointer lasts until that picture is reloaded or the
// manager shuts down.
const TiledImage* Get(int index) {
    std::unique_ptr<TiledImage>* entry = Table().Get(index);
    return entry ? entry->get() : nullptr;
}

int Count() { return Table().Count(); }

// Additive adds the source, weighted by its alpha when translucent. Subtractive keeps the screen
// times one minus the source: 0.8 under 0.25 becomes 0.6. Multiply scales the screen by the
// source, and invert shows the source times one minus the screen, so white inverts it. These last
// three ignore alpha. An unknown mode leaves the device's blending as it was.
ImageBlend BlendFor(int blendMode, bool translucent) {
    switch (blendMode) {
        case kBlendNormal:
            return translucent ? ImageBlend{true, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}
                               : ImageBlend{true, false, D3DBLEND_ONE, D3DBLEND_ZERO};
        case kBlendAdditive:
            return translucent ? ImageBlend{true, true, D3DBLEND_SRCALPHA, D3DBLEND_ONE}
                               : ImageBlend{true, true, D3DBLEND_ONE, D3DBLEND_ONE};
        case kBlendSubtractive:
            return ImageBlend{true, true, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR};
        case kBlendMultiply:
            return ImageBlend{true, true, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR};
        case kBlendInvert:
            return ImageBlend{true, true, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO};
        default:
            return ImageBlend{false, false, 0, 0};
    }
}

// Tiles in the last column or row shrink to the part the picture covers, with texture coordinates
// to match. At 640 wide, tile 2 is 128 wide, starts at x + 511.5 and ends at u = 0.5. A remainder
// of 0 means the last tile is full.
void TileQuad(const TiledImage& image, uint32_t i, uint32_t j, float x, float y, ScreenVertex quad[4]) {
    float w = kTileExtent;
    float h = kTileExtent;
    if (i + 1 == image.tilesX && image.width % kTileSize != 0) w = static_cast<float>(image.width % kTileSize);
    if (j + 1 == image.tilesY && image.height % kTileSize != 0) h = static_cast<float>(image.height % kTileSize);
    const float uMax = w / kTileExtent;
    const float vMax = h / kTileExtent;
    const float x0 = x + static_cast<float>(i) * kTileExtent - kTexelCentre;
    const float y0 = y + static_cast<float>(j) * kTileExtent - kTexelCentre;
    const float x1 = x0 + w;
    const float y1 = y0 + h;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    quad[0] = ScreenVertex{x0, y0, 1.0f, 1.0f, kWhite, 0.0f, 0.0f};
    quad[1] = ScreenVertex{x1, y0, 1.0f, 1.0f, kWhite, uMax, 0.0f};
    quad[2] = ScreenVertex{x0, y1, 1.0f, 1.0f, kWhite, 0.0f, vMax};
    quad[3] = ScreenVertex{x1, y1, 1.0f, 1.0f, kWhite, uMax, vMax};
}

int Draw(int index, float x, float y, int blendMode, uint32_t colour) {
    const TiledImage* image = Get(index);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!image || !device) return -1;
    SetDrawStates(colour);
    // An opaque picture still needs blending when the colour fades it: 0x80FFFFFF has alpha 0x80,
    // below 0xFF.
    const bool translucent = image->hasAlpha || (colour >> 24) < kOpaqueAlpha;
    const ImageBlend blend = BlendFor(blendMode, translucent);
    if (blend.change) {
        DisplayDevice::SetRenderState(D3DRS_ALPHABLENDENABLE, blend.enable ? TRUE : FALSE);
        if (blend.enable) {
            DisplayDevice::SetRenderState(D3DRS_SRCBLEND, blend.srcBlend);
            DisplayDevice::SetRenderState(D3DRS_DESTBLEND, blend.destBlend);
        }
    }
    for (uint32_t j = 0; j < image->tilesY; ++j) {
        for (uint32_t i = 0; i < image->tilesX; ++i) {
            ScreenVertex quad[kQuadVertices];
            TileQuad(*image, i, j, x, y, quad);
            for (ScreenVertex& v : quad) {
                // Positions are scaled to the real mode last, so TileQuad can work in 640x480
                // units throughout.
                v.x = DisplayDevice::ToPixelsX(v.x);
                v.y = DisplayDevice::ToPixelsY(v.y);
            }
            device->SetTexture(0, ResourceManager::GetTexture(image->tiles[j * image->tilesX + i]));
            device->SetVertexShader(kScreenVertexFvf);
            // The vertices are read during the call, so a quad on the stack is enough. Direct3D 8
            // leaves stream 0 and the index buffer unset afterwards, so later drawing must bind
            // its own.
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, kQuadVertices, kQuadTriangles, kQuadIndices,
                                           D3DFMT_INDEX16, quad, sizeof(ScreenVertex));
        }
    }
    // Only the depth test is turned back on here. The other states stay as this draw left them, so
    // whatever draws next must set those it depends on.
    DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    return 0;
}

}  // namespace ImageManager
