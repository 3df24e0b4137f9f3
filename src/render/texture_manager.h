#pragma once
// The textures that shader passes use, by name and with a reference count. A name is loaded
// once from "data/textures/", in a texture format chosen from its alpha channel, the device and
// the 32-bit texture option.

#include <cstdint>
#include <string>

#include "platform/d3d/d3d8.h"
#include "render/image.h"

struct NamedTexture {
    std::string name;  // the key, exactly as the caller gave it
    int slot = -1;     // ResourceManager texture slot
    int refCount = 0;  // shader passes holding it
};

namespace TextureManager {

// Creates the (empty) table; the shader manager does this together with its own table. 0 or -1.
int Init();
// Releases every entry's slot and empties the table. Always 0.
int Shutdown();

// The index of the entry for name (exact, case-sensitive), loading it on first use; -1 on failure.
int Load(const char* name);
// One reference less; at zero the slot is released and the entry freed. -1 for -1 or a free
// entry, else 0.
int Release(int index);

// Loads again every texture whose picture the changed file is, each keeping its index (the
// shader passes hold it). The number replaced, or -1 after the message when a picture does
// not load: that texture keeps its old picture.
int Reload(const char* changedPath);

// The entry, or null for -1 or a free entry; its texture slot (-1 likewise).
const NamedTexture* Get(int index);
int GetSlot(int index);
// Number of entries in use.
int Count();

// The texture format for a picture on the open device.
D3DFORMAT ChooseFormat(const Image& picture);

}  // namespace TextureManager
