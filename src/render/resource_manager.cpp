/*
 * Keeps Direct3D 8 textures, surfaces and buffers in handle tables and gives callers integer slots
 * instead of pointers. Creating one fills a slot description, makes the device object from it and
 * then adds the slot to a table; if the table cannot grow, the new object is released again. All
 * functions share the one Tables object from GetTables, which also holds the texture byte count
 * and the two dynamic buffer slots. Init must follow the creation of the device, and each
 * successful append lock needs its matching unlock before the data is drawn.
 */
#include "render/resource_manager.h"

#include <algorithm>
#include <new>

#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "render/display_device.h"
#include "render/resource_tables.h"

namespace ResourceManager {
namespace {

// Depth formats for render-to-texture, tried in this order.
constexpr D3DFORMAT kDepthSurfacePreference[] = {D3DFMT_D16_LOCKABLE, D3DFMT_D16, D3DFMT_D32};

// Clearing the pointer makes a second release of the same slot harmless; the slot itself stays in
// its table.
template <typename Slot>
void ReleaseBuffer(Slot& slot) {
    if (slot.buffer) slot.buffer->Release();
    slot.buffer = nullptr;
}

// Handles every texture kind: CreateTextureObject fills either the texture or the surface, and the
// other pointer stays null.
void ReleaseTextureSlot(TextureSlot& slot) {
    if (slot.texture) slot.texture->Release();
    if (slot.surface) slot.surface->Release();
    slot.texture = nullptr;
    slot.surface = nullptr;
}

// Returns the first preferred format that passes two tests: the adapter offers it as a depth
// surface under the current display format, and it can be paired with the given colour format.
// D3DFMT_UNKNOWN means that none passed, or that there is no display mode or Direct3D object yet.
D3DFORMAT ChooseDepthFormat(D3DFORMAT renderTargetFormat) {
    const DisplayMode* mode = DisplayDevice::GetCurrentMode();
    IDirect3D8* d3d = DisplayDevice::GetD3D();
    if (!mode || !d3d) return D3DFMT_UNKNOWN;
    const D3DFORMAT display = static_cast<D3DFORMAT>(mode->format);
    for (const D3DFORMAT depth : kDepthSurfacePreference) {
        if (SUCCEEDED(d3d->CheckDeviceFormat(mode->adapter, D3DDEVTYPE_HAL, display, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, depth)) &&
            SUCCEEDED(d3d->CheckDepthStencilMatch(mode->adapter, D3DDEVTYPE_HAL, display, renderTargetFormat,
                                                  depth))) {
            return depth;
        }
    }
    return D3DFMT_UNKNOWN;
}

// The slot type selects the CreateBufferObject overload, so vertex and index buffers share this
// path. The whole description is stored in the slot because creation reads its arguments from
// there.
template <typename Slot>
int AddBuffer(HandleTable<Slot>& table, uint32_t bytes, DWORD usage, DWORD formatOrFvf, D3DPOOL pool) {
    Slot slot;
    slot.size = bytes;
    slot.usage = usage;
    slot.formatOrFvf = formatOrFvf;
    slot.pool = pool;
    if (CreateBufferObject(slot) != 0) return -1;
    try {
        return table.Add(slot);
    } catch (const std::bad_alloc&) {
        // The table did not take the slot, so this local copy holds the last pointer to the
        // buffer.
        ReleaseBuffer(slot);
        return -1;
    }
}

// Unlike ReleaseSlot for textures, this reports a free or invalid slot as -1.
template <typename Slot>
int ReleaseBufferSlot(HandleTable<Slot>& table, int slot) {
    Slot* s = table.Get(slot);
    if (!s) return -1;
    ReleaseBuffer(*s);
    table.Remove(slot);
    return 0;
}

// Leaves the slots occupied with null buffers; Shutdown replaces the tables right afterwards.
template <typename Slot>
void ReleaseAllBuffers(HandleTable<Slot>& table) {
    for (int i = table.First(); i != -1; i = table.Next(i)) ReleaseBuffer(*table.Get(i));
}

// The append lock shared by both buffer kinds: consecutive batches of a frame take consecutive
// ranges; a batch that no longer fits starts again at 0 and discards the old content.
template <typename Slot>
int Append(Slot& slot, uint32_t bytes, BYTE** data) {
    if (!slot.buffer) return -1;
    // No-overwrite promises the driver that ranges already handed out stay untouched, so it need
    // not wait for draws that still read them.
    DWORD flags = D3DLOCK_NOOVERWRITE;
    // The sum is made in 64 bits so that it cannot wrap past the size check. In a buffer of
    // 2304000 bytes with the offset at 2300000, a batch of 7200 would end at 2307200, so it goes
    // to offset 0 with a discarding lock.
    if (static_cast<uint64_t>(slot.writeOffset) + bytes > slot.size) {
        slot.writeOffset = 0;
        flags = D3DLOCK_DISCARD;
    }
    if (FAILED(slot.buffer->Lock(slot.writeOffset, bytes, data, flags))) return -1;
    // The caller needs the start of its range, so the offset is saved before it moves on. A failed
    // lock returns earlier and does not advance it.
    const uint32_t offset = slot.writeOffset;
    slot.writeOffset += bytes;
    return static_cast<int>(offset);
}

}  // namespace

// Built on the first call, so it is ready whichever code asks first.
Tables& GetTables() {
    static Tables tables;
    return tables;
}

// Takes over the objects in the slot, also on failure. The bytes are counted after the table has
// accepted the slot, so a failed add leaves the total unchanged.
int AddTextureSlot(const TextureSlot& slot) {
    Tables& t = GetTables();
    try {
        const int index = t.textures.Add(slot);
        t.textureBytesInUse += slot.budgetBytes;
        return index;
    } catch (const std::bad_alloc&) {
        // ReleaseTextureSlot clears the pointers it is given, and the parameter is const, so it
        // works on a copy.
        TextureSlot unused = slot;
        ReleaseTextureSlot(unused);
        return -1;
    }
}

// Makes the object that the slot's kind asks for, from the size, format and sample count already
// in the slot. Depth surfaces and sampled targets land in surface, any other kind in texture. On
// failure the pointer is set back to null, so the slot never keeps a stale one.
int CreateTextureObject(TextureSlot& slot) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!device) return -1;
    if (slot.kind == TextureKind::Depth) {
        return FAILED(device->CreateDepthStencilSurface(slot.width, slot.height, slot.format, slot.samples,
                                                        &slot.surface))
                   ? (slot.surface = nullptr, -1)
                   : 0;
    }
    if (slot.kind == TextureKind::SampledTarget) {
        return FAILED(device->CreateRenderTarget(slot.width, slot.height, slot.format, slot.samples, FALSE,
                                                 &slot.surface))
                   ? (slot.surface = nullptr, -1)
                   : 0;
    }
    // A level count of 0 asks Direct3D for the full mip chain down to 1x1.
    return FAILED(device->CreateTexture(slot.width, slot.height, 0, D3DUSAGE_RENDERTARGET, slot.format,
                                        D3DPOOL_DEFAULT, &slot.texture))
               ? (slot.texture = nullptr, -1)
               : 0;
}

int CreateBufferObject(VertexBufferSlot& slot) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!device) return -1;
    if (FAILED(device->CreateVertexBuffer(slot.size, slot.usage, slot.formatOrFvf, slot.pool, &slot.buffer))) {
        slot.buffer = nullptr;
        return -1;
    }
    // A new buffer has no content, so appending starts at its beginning.
    slot.writeOffset = 0;
    return 0;
}

int CreateBufferObject(IndexBufferSlot& slot) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!device) return -1;
    if (FAILED(device->CreateIndexBuffer(slot.size, slot.usage, static_cast<D3DFORMAT>(slot.formatOrFvf),
                                         slot.pool, &slot.buffer))) {
        slot.buffer = nullptr;
        return -1;
    }
    slot.writeOffset = 0;
    return 0;
}

// Shuts down first, so calling it again starts from empty tables and does not leak the earlier
// dynamic buffers. When the caps cannot be read, the tables stay empty and nothing is registered.
int Init() {
    Tables& t = GetTables();
    Shutdown();
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    D3DCAPS8 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return -1;
    t.maxTextureWidth = caps.MaxTextureWidth;
    t.maxTextureHeight = caps.MaxTextureHeight;
    // CreateVertexBuffer adds the write-only usage itself; CreateIndexBuffer does not, so the
    // index call below passes it.
    t.dynamicVertexSlot = CreateVertexBuffer(kDynamicVertexBytes, D3DUSAGE_DYNAMIC, kStandardVertexFvf,
                                             D3DPOOL_DEFAULT);
    t.dynamicIndexSlot = CreateIndexBuffer(kDynamicIndexBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                           D3DFMT_INDEX16, D3DPOOL_DEFAULT);
    RegisterDefaultPool();
    return 0;
}

int Shutdown() {
    Tables& t = GetTables();
    UnregisterDefaultPool();
    // The results are ignored, so a dynamic buffer that could not be made does not stop the
    // shutdown.
    ReleaseIndexBuffer(t.dynamicIndexSlot);
    ReleaseVertexBuffer(t.dynamicVertexSlot);
    t.dynamicIndexSlot = -1;
    t.dynamicVertexSlot = -1;
    // Whatever an owner forgot would otherwise outlive the tables that address it.
    for (int i = t.textures.First(); i != -1; i = t.textures.Next(i)) ReleaseTextureSlot(*t.textures.Get(i));
    ReleaseAllBuffers(t.vertexBuffers);
    ReleaseAllBuffers(t.indexBuffers);
    // The objects are gone but their slots are still listed, so fresh tables replace the old ones
    // and every slot number given out before becomes void. The texture budget and the size limits
    // keep their values.
    t.textures = HandleTable<TextureSlot>();
    t.textureBytesInUse = 0;
    t.vertexBuffers = HandleTable<VertexBufferSlot>();
    t.indexBuffers = HandleTable<IndexBufferSlot>();
    return 0;
}

int CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format) {
    TextureSlot slot;
    slot.kind = TextureKind::RenderTarget;
    slot.width = width;
    slot.height = height;
    slot.format = format;
    if (CreateTextureObject(slot) != 0) return -1;
    return AddTextureSlot(slot);
}

int CreateSampledTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples) {
    TextureSlot slot;
    slot.kind = TextureKind::SampledTarget;
    slot.width = width;
    slot.height = height;
    slot.format = format;
    slot.samples = samples;
    if (CreateTextureObject(slot) != 0) return -1;
    return AddTextureSlot(slot);
}

// The caller names the colour format it will draw with, and the depth format follows from it. The
// sample count plays no part in that choice; it goes to the creation call alone.
int CreateDepthSurface(uint32_t width, uint32_t height, D3DFORMAT renderTargetFormat, D3DMULTISAMPLE_TYPE samples) {
    const D3DFORMAT depth = ChooseDepthFormat(renderTargetFormat);
    if (depth == D3DFMT_UNKNOWN) return -1;
    TextureSlot slot;
    slot.kind = TextureKind::Depth;
    slot.width = width;
    slot.height = height;
    slot.format = depth;
    slot.samples = samples;
    if (CreateTextureObject(slot) != 0) return -1;
    return AddTextureSlot(slot);
}

// The pointer is lent without adding a reference, so the caller must not release it.
IDirect3DTexture8* GetTexture(int slot) {
    const TextureSlot* s = GetTables().textures.Get(slot);
    return s ? s->texture : nullptr;
}

IDirect3DSurface8* GetSurface(int slot) {
    const TextureSlot* s = GetTables().textures.Get(slot);
    return s ? s->surface : nullptr;
}

int ReleaseSlot(int slot) {
    Tables& t = GetTables();
    TextureSlot* s = t.textures.Get(slot);
    if (!s) return 0;
    // The slot's bytes must be read before Remove, which gives up the entry that s points to.
    t.textureBytesInUse -= s->budgetBytes;
    ReleaseTextureSlot(*s);
    t.textures.Remove(slot);
    return 0;
}

int CreateVertexBuffer(uint32_t bytes, DWORD usage, DWORD fvf, D3DPOOL pool) {
    return AddBuffer(GetTables().vertexBuffers, bytes, usage | D3DUSAGE_WRITEONLY, fvf, pool);
}

int CreateIndexBuffer(uint32_t bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    return AddBuffer(GetTables().indexBuffers, bytes, usage, format, pool);
}

IDirect3DVertexBuffer8* GetVertexBuffer(int slot) {
    const VertexBufferSlot* s = GetTables().vertexBuffers.Get(slot);
    return s ? s->buffer : nullptr;
}

IDirect3DIndexBuffer8* GetIndexBuffer(int slot) {
    const IndexBufferSlot* s = GetTables().indexBuffers.Get(slot);
    return s ? s->buffer : nullptr;
}

int ReleaseVertexBuffer(int slot) { return ReleaseBufferSlot(GetTables().vertexBuffers, slot); }
int ReleaseIndexBuffer(int slot) { return ReleaseBufferSlot(GetTables().indexBuffers, slot); }

// The returned offset is in bytes: with 36-byte vertices, 72 means that the batch starts at vertex
// 2.
int AppendVertices(int slot, uint32_t bytes, BYTE** data) {
    VertexBufferSlot* s = GetTables().vertexBuffers.Get(slot);
    if (!s) return -1;
    // A batch larger than the whole buffer would not fit even after wrapping to 0, so it is
    // refused before any lock.
    if (bytes > s->size) {
        ErrorBox("en VB dinamico no caben %i bytes. Probablemente el objeto tenga demasiados poligonos",
                 static_cast<int>(bytes));
        return -1;
    }
    return Append(*s, bytes, data);
}

int UnlockVertices(int slot) {
    VertexBufferSlot* s = GetTables().vertexBuffers.Get(slot);
    if (!s || !s->buffer) return -1;
    return FAILED(s->buffer->Unlock()) ? -1 : 0;
}

// Refuses an oversized batch like AppendVertices, but without a message box.
int AppendIndices(int slot, uint32_t bytes, BYTE** data) {
    IndexBufferSlot* s = GetTables().indexBuffers.Get(slot);
    if (!s || bytes > s->size) return -1;
    return Append(*s, bytes, data);
}

int UnlockIndices(int slot) {
    IndexBufferSlot* s = GetTables().indexBuffers.Get(slot);
    if (!s || !s->buffer) return -1;
    return FAILED(s->buffer->Unlock()) ? -1 : 0;
}

int GetDynamicVertexSlot() { return GetTables().dynamicVertexSlot; }
int GetDynamicIndexSlot() { return GetTables().dynamicIndexSlot; }
uint32_t GetMaxTextureWidth() { return GetTables().maxTextureWidth; }
uint32_t GetMaxTextureHeight() { return GetTables().maxTextureHeight; }

// Adds up the texels of each mip level and multiplies once at the end. A 4x2 texture has 8 + 2 + 1
// = 11 texels, so a 16-bit format takes 22 bytes.
uint64_t TextureBytes(uint32_t width, uint32_t height, D3DFORMAT format) {
    const PixelFormat* picture = PictureFormat(format);
    // A format without a picture format cannot be filled anyway; count it as the widest.
    const uint64_t texelBytes = picture ? picture->BytesPerPixel() : 4;
    uint64_t texels = 0;
    for (;;) {
        texels += static_cast<uint64_t>(width) * height;
        if (width <= 1 && height <= 1) break;
        // The shorter side stays at 1 while the longer one keeps halving, as in a real mip chain.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    return texels * texelBytes;
}

uint64_t TextureBytesInUse() { return GetTables().textureBytesInUse; }

uint64_t TextureBytesLeft() {
    const Tables& t = GetTables();
    // The budget can be set below what is already in use; the comparison then gives 0 where the
    // unsigned subtraction would wrap to a huge value.
    return t.textureBytesInUse < t.textureBudget ? t.textureBudget - t.textureBytesInUse : 0;
}

// Returning the old value lets a caller change the budget for a while and put it back.
uint64_t SetTextureBudget(uint64_t bytes) {
    Tables& t = GetTables();
    const uint64_t previous = t.textureBudget;
    t.textureBudget = bytes;
    return previous;
}

uint64_t GetTextureBudget() { return GetTables().textureBudget; }

// Reports only; the refusal itself is up to the caller. The amount left is read at the time of the
// call.
void TraceBudgetRefusal(const char* what, uint64_t bytes) {
    constexpr double kMiB = 1024.0 * 1024.0;
    Trace("Texture budget: %s needs %.1f MiB, %.1f of the %.1f MiB are left\n", what,
          static_cast<double>(bytes) / kMiB, static_cast<double>(TextureBytesLeft()) / kMiB,
          static_cast<double>(GetTextureBudget()) / kMiB);
}

}  // namespace ResourceManager
