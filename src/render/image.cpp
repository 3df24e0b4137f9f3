/*
 * Sets up, fills and frees the picture record. Readers use the raw pixels and palette pointers,
 * while the two stores hold only what Create allocated, so borrowed memory is never freed.
 */
#include <cstring>

#include "platform/base/try_allocate.h"
#include "render/image.h"

namespace {

// strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
void SetLabel(char* label, const char* text) {
    strncpy(label, text, kMaxImageLabel - 1);
    label[kMaxImageLabel - 1] = '\0';
}

}  // namespace

// Leaves the two stores alone, so a record already in use needs Release instead.
void Image::Init() {
    memset(label, 0, sizeof label);
    memset(&descriptor, 0, sizeof descriptor);
    ownsPixels = false;
    ownsPalette = false;
    hasStorage = false;
    pixels = nullptr;
    palette = nullptr;
}

void Image::Release() {
    pixelStore.reset();
    paletteStore.reset();
    pixels = nullptr;
    palette = nullptr;
    ownsPixels = false;
    ownsPalette = false;
    SetLabel(label, "INVALID");
}

// The old picture is gone even when this fails.
int Image::Create(const ImageDesc& desc, void* pixelMemory, ImagePalette* givenPalette) {
    Release();
    descriptor = desc;
    const uint32_t bytesPerPixel = desc.format.bits / 8;
    if (pixelMemory) {
        pixels = static_cast<uint8_t*>(pixelMemory);
    } else {
        // Worked out in 64 bits so that a huge width is refused: 0x40000000 pixels of 4 bytes
        // would wrap to a pitch of 0 in 32 bits.
        const uint64_t pitch = static_cast<uint64_t>(desc.width) * bytesPerPixel;
        const uint64_t size = pitch * desc.height;
        if (pitch > UINT32_MAX) return -1;
        descriptor.pitch = static_cast<uint32_t>(pitch);
        // Never hand malloc zero: an empty picture still gets a valid pointer.
        pixelStore.reset(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
        if (!pixelStore) return -1;
        pixels = pixelStore.get();
        ownsPixels = true;
    }
    if (desc.format.bits == 8) {
        if (givenPalette) {
            palette = givenPalette;
        } else {
            paletteStore = TryMake<ImagePalette>();
            if (!paletteStore) return -1;
            palette = paletteStore.get();
            palette->format = FormatX8R8G8B8;
            ownsPalette = true;
        }
    }
    label[0] = '\0';
    hasStorage = true;
    return 0;
}
