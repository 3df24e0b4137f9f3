#pragma once
// The ResourceManager's slot tables, shared by the files that implement it.

#include "platform/base/handle_table.h"
#include "render/resource_manager.h"

namespace ResourceManager {

enum class TextureKind : uint8_t { Picture, RenderTarget, Depth, SampledTarget };

struct TextureSlot {
    IDirect3DTexture8* texture = nullptr;  // pictures and render targets
    IDirect3DSurface8* surface = nullptr;  // depth surfaces and multisampled targets
    // What is needed to make a default-pool object again after a device reset.
    TextureKind kind = TextureKind::Picture;
    uint32_t width = 0;
    uint32_t height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;  // depth surfaces and sampled targets
    uint64_t budgetBytes = 0;  // what a picture texture counts against the texture budget
};

template <typename Buffer>
struct BufferSlot {
    Buffer* buffer = nullptr;
    uint32_t size = 0;         // bytes the append lock may use
    uint32_t writeOffset = 0;  // where the next append lock starts
    DWORD usage = 0;
    DWORD formatOrFvf = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
};

using VertexBufferSlot = BufferSlot<IDirect3DVertexBuffer8>;
using IndexBufferSlot = BufferSlot<IDirect3DIndexBuffer8>;

struct Tables {
    HandleTable<TextureSlot> textures;
    HandleTable<VertexBufferSlot> vertexBuffers;
    HandleTable<IndexBufferSlot> indexBuffers;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    int dynamicVertexSlot = -1;
    int dynamicIndexSlot = -1;
    uint64_t textureBudget = kTextureBudgetBytes;
    uint64_t textureBytesInUse = 0;  // the picture textures' budgetBytes, added up
};

// Adds a slot, or releases what it holds and gives -1 when the table cannot grow.
int AddTextureSlot(const TextureSlot& slot);

Tables& GetTables();

// Makes the device object of a default-pool slot (again). 0 or -1.
int CreateTextureObject(TextureSlot& slot);
int CreateBufferObject(VertexBufferSlot& slot);
int CreateBufferObject(IndexBufferSlot& slot);

// Releases and remakes the default-pool objects around a device reset.
void RegisterDefaultPool();
void UnregisterDefaultPool();

}  // namespace ResourceManager
