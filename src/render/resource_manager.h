#pragma once
// Every graphics resource of the engine lives in a slot of the ResourceManager: textures made
// from pictures, render targets, depth surfaces, vertex and index buffers. It also owns the two
// dynamic buffers that software-processed geometry streams through. Default-pool objects are
// released and made again around a device reset, so their slots stay valid.

#include <cstdint>

#include "platform/d3d/d3d8.h"
#include "render/image.h"

// The vertex of all 3D geometry (36 bytes).
struct StandardVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;  // ARGB
    float u, v;
};
static_assert(sizeof(StandardVertex) == 36);
constexpr DWORD kStandardVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Picture textures (those CreateTexture makes) share one budget of texture memory, counted as
// a card holds them: every level of the mip chain at the bytes per texel of its format. 512 MiB
// is eight times the 64 MB cards these demos were made for: twenty 2048x2048 32-bit textures,
// or some five hundred full-screen 16-bit pictures. The reference device keeps four bytes per
// texel whatever the format, so the budget holds at most 1 GiB of its memory.
constexpr uint64_t kTextureBudgetBytes = uint64_t{512} << 20;

constexpr uint32_t kDynamicVertexCount = 64000;
constexpr uint32_t kDynamicVertexBytes = kDynamicVertexCount * sizeof(StandardVertex);
constexpr uint32_t kDynamicIndexCount = 65536;
constexpr uint32_t kDynamicIndexBytes = kDynamicIndexCount * sizeof(uint16_t);

namespace ResourceManager {

// Creates the tables, reads the largest texture size and makes the dynamic buffers (either may
// fail silently, its slot then stays -1). -1 only when the device caps cannot be read.
int Init();
// Releases the dynamic buffers and empties the tables. Slots held by others are not released.
int Shutdown();

// A mip-mapped managed texture holding the picture, clamped to the largest texture size.
// Returns the slot or -1, also when the texture would pass the texture budget (traced).
int CreateTexture(const Image& image, D3DFORMAT format);
// A render-target texture with a full mip chain in the default pool. Slot or -1.
int CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format);
// A depth surface matching a render-target format (multisampled to go with a sampled target).
// Slot or -1.
int CreateDepthSurface(uint32_t width, uint32_t height, D3DFORMAT renderTargetFormat,
                       D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE);
// A multisampled render-target surface (GetSurface gives it): drawn into instead of a texture
// level, then copied (resolved) into it. Slot or -1, also where the device cannot multisample.
int CreateSampledTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples);
// Null for -1, a free slot or a slot of the other kind.
IDirect3DTexture8* GetTexture(int slot);
IDirect3DSurface8* GetSurface(int slot);
// Releases whatever the slot holds and frees it; -1 or a free slot does nothing. Always 0.
int ReleaseSlot(int slot);

// Static buffers (usage gains WRITEONLY for vertex buffers). Slot or -1.
int CreateVertexBuffer(uint32_t bytes, DWORD usage, DWORD fvf, D3DPOOL pool);
int CreateIndexBuffer(uint32_t bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool);
IDirect3DVertexBuffer8* GetVertexBuffer(int slot);
IDirect3DIndexBuffer8* GetIndexBuffer(int slot);
int ReleaseVertexBuffer(int slot);
int ReleaseIndexBuffer(int slot);

// The append lock: locks the next `bytes` of the buffer (wrapping to 0 with a discarding lock
// when they do not fit) and returns the byte offset the caller writes at, or -1.
int AppendVertices(int slot, uint32_t bytes, BYTE** data);
int UnlockVertices(int slot);
int AppendIndices(int slot, uint32_t bytes, BYTE** data);
int UnlockIndices(int slot);

int GetDynamicVertexSlot();
int GetDynamicIndexSlot();

uint32_t GetMaxTextureWidth();
uint32_t GetMaxTextureHeight();

// The budget bytes of a texture of that size with a full mip chain in the format.
uint64_t TextureBytes(uint32_t width, uint32_t height, D3DFORMAT format);
// What the picture textures hold now, and what the budget leaves for more.
uint64_t TextureBytesInUse();
uint64_t TextureBytesLeft();
// The budget is kTextureBudgetBytes unless set otherwise; returns the previous one. Textures
// already made stay, and their bytes still count.
uint64_t SetTextureBudget(uint64_t bytes);
uint64_t GetTextureBudget();
// Traces why `what` (a texture, a picture) is refused: its bytes do not fit what is left.
void TraceBudgetRefusal(const char* what, uint64_t bytes);

// Locks a whole surface and makes `image` a picture over its bits. -1 for a surface format
// without a picture format, or when the lock or the picture fails (the surface is then unlocked).
int WrapSurface(IDirect3DSurface8* surface, Image* image);

// The picture format of a surface format, or null when there is none.
const PixelFormat* PictureFormat(D3DFORMAT format);

}  // namespace ResourceManager
