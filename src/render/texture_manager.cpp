/*
 * Keeps a table of named textures in which users of one name share one texture slot by reference
 * count. Load searches the table first, and on a miss builds the file path, decodes the picture
 * and has ResourceManager make the slot. Release gives the slot back with the last reference, and
 * Shutdown gives back whatever remains. Callers are handed an entry's index, which stays good when
 * Reload puts a new slot into the same entry.
 */
#include "render/texture_manager.h"

#include <cstdio>
#include <memory>
#include <new>

#include "files/path.h"
#include "platform/base/author_note.h"
#include "platform/base/error_box.h"
#include "platform/base/handle_table.h"
#include "platform/base/message_origin.h"
#include "platform/base/text_case.h"
#include "platform/base/trace.h"
#include "platform/base/setup_settings.h"
#include "render/display_device.h"
#include "render/picture_change.h"
#include "render/resource_manager.h"

namespace TextureManager {
namespace {

constexpr char kTextureDirectory[] = "data/textures/";

HandleTable<std::unique_ptr<NamedTexture>>& Table() {
    static HandleTable<std::unique_ptr<NamedTexture>> table;
    return table;
}

int FindByName(const char* name) {
    auto& table = Table();
    for (int i = table.First(); i != -1; i = table.Next(i)) {
        if ((*table.Get(i))->name == name) return i;
    }
    return -1;
}

// "data/textures/" and the upper-cased base name; false when the path would not fit.
bool TextureFileName(const char* name, char (&path)[kMaxPath]) {
    // Upper-casing applies to the path alone: names differing only in case reach the same file but
    // remain separate entries, because FindByName compares them exactly.
    char base[kMaxPath];
    if (PathBaseName(base, name) != 0) return false;
    UpperCaseInPlace(base);
    const int length = snprintf(path, sizeof path, "%s%s", kTextureDirectory, base);
    return length >= 0 && static_cast<size_t>(length) < sizeof path;
}

// Decodes the picture file and makes its texture: the slot, or -1 (also when memory runs out).
int LoadSlot(const char* path) {
    try {
        Image picture;
        if (picture.Load(path, true) != 0) return -1;
        return ResourceManager::CreateTexture(picture, ChooseFormat(picture));
    } catch (const std::bad_alloc&) {
        Trace("Out of memory loading texture %s\n", path);
        return -1;
    }
}

}  // namespace

int Init() {
    Shutdown();
    return 0;
}

int Shutdown() {
    auto& table = Table();
    // Slots are plain numbers that no destructor frees, so they go back before the entries are
    // dropped. Reference counts are ignored here, and indices handed out earlier no longer name an
    // entry.
    for (int i = table.First(); i != -1; i = table.Next(i)) ResourceManager::ReleaseSlot((*table.Get(i))->slot);
    table = HandleTable<std::unique_ptr<NamedTexture>>();
    return 0;
}

// The 32-bit option decides only for pictures without alpha. With alpha the device is asked
// whether it takes A8R8G8B8 textures in the current mode; a refusal, or no mode or device, gives
// A4R4G4B4.
D3DFORMAT ChooseFormat(const Image& picture) {
    if (!picture.Format().HasAlpha()) return Use32BitTextures ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    const DisplayMode* mode = DisplayDevice::GetCurrentMode();
    IDirect3D8* d3d = DisplayDevice::GetD3D();
    if (mode && d3d &&
        SUCCEEDED(d3d->CheckDeviceFormat(mode->adapter, D3DDEVTYPE_HAL, static_cast<D3DFORMAT>(mode->format), 0,
                                         D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8))) {
        return D3DFMT_A8R8G8B8;
    }
    return D3DFMT_A4R4G4B4;
}

int Load(const char* name) {
    if (!name) return -1;
    const int existing = FindByName(name);
    if (existing != -1) {
        // Each successful Load needs its own Release: after two Loads of a name the count is 2,
        // the first Release leaves 1 and the second frees the slot.
        ++(*Table().Get(existing))->refCount;
        return existing;
    }
    char path[kMaxPath];
    if (!TextureFileName(name, path)) return -1;
    int slot = -1;
    {
        // What goes wrong while the picture is read is the picture's.
        const MessageOriginScope origin(path);
        slot = LoadSlot(path);
    }
    if (slot == -1) {
        AuthorNote("the shader that needs it cannot be made, so what uses it is not drawn as meant",
                   "Texture %s: %s (.TGA, .BMP, .JPG or an @RGB/@ALPHA pair) is missing or does not load", name, path);
        return -1;
    }
    // Until the table owns the entry, nothing else remembers the slot, so running out of memory
    // here has to release it.
    try {
        auto entry = std::make_unique<NamedTexture>();
        entry->name = name;
        entry->slot = slot;
        entry->refCount = 1;
        return Table().Add(std::move(entry));
    } catch (const std::bad_alloc&) {
        Trace("Out of memory loading texture %s\n", path);
        ResourceManager::ReleaseSlot(slot);
        return -1;
    }
}

int Reload(const char* changedPath) {
    auto& table = Table();
    int replaced = 0;
    for (int i = table.First(); i != -1; i = table.Next(i)) {
        NamedTexture& entry = **table.Get(i);
        char path[kMaxPath];
        if (!TextureFileName(entry.name.c_str(), path) || !ChangeAffectsPicture(path, changedPath)) continue;
        // The new picture is made into a texture of its own before the old one goes.
        const int slot = LoadSlot(path);
        if (slot == -1) {
            ErrorBox("Error loading texture %s", path);
            // Entries replaced earlier in this pass keep their new pictures, and those after this
            // one are not tried.
            return -1;
        }
        ResourceManager::ReleaseSlot(entry.slot);
        entry.slot = slot;
        Trace("Reloaded texture %s\n", path);
        ++replaced;
    }
    return replaced;
}

int Release(int index) {
    auto& table = Table();
    std::unique_ptr<NamedTexture>* entry = table.Get(index);
    if (!entry) return -1;
    if (--(*entry)->refCount > 0) return 0;
    ResourceManager::ReleaseSlot((*entry)->slot);
    table.Remove(index);
    return 0;
}

const NamedTexture* Get(int index) {
    std::unique_ptr<NamedTexture>* entry = Table().Get(index);
    return entry ? entry->get() : nullptr;
}

// A slot number kept from before a Reload may have been released by it, so ask again by index.
int GetSlot(int index) {
    const NamedTexture* entry = Get(index);
    return entry ? entry->slot : -1;
}

int Count() { return Table().Count(); }

}  // namespace TextureManager
