/*
 * Turns a picture into a managed Direct3D 8 texture with its mip chain and files it in the slot
 * tables. CreateTexture clamps the size and checks the budget, then makes two textures of the same
 * shape: a system-memory staging one and the final one. WrapLevels locks the staging levels and
 * presents them as images, FillMipChain draws into those, and CopyLevels unlocks each one and
 * copies it across. That order is fixed, because the images are only usable while their level is
 * locked. TextureBuild owns everything in between, so an early return needs no cleanup of its own.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/resource_tables.h"
#include "platform/base/try_allocate.h"

namespace ResourceManager {
namespace {

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64. Zero would pass that test, so it is ruled out first.
bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Both textures and the locked staging levels of one CreateTexture, released on every path.
struct TextureBuild {
    IDirect3DTexture8* staging = nullptr;
    IDirect3DTexture8* final = nullptr;
    std::unique_ptr<Image[]> levels;
    // One flag per level, true from a successful WrapSurface until CopyLevels unlocks it, so the
    // destructor unlocks exactly the levels still held.
    std::unique_ptr<bool[]> locked;
    // Stays 0 until both arrays exist, which keeps the destructor's loop away from null arrays.
    uint32_t levelCount = 0;

    ~TextureBuild() {
        for (uint32_t i = 0; i < levelCount; ++i) {
            // The image lies over the locked bits, so it is let go before the level is unlocked.
            levels[i].Release();
            if (locked[i]) staging->UnlockRect(i);
        }
        if (staging) staging->Release();
        if (final) final->Release();
    }
};

// Locks every staging level and wraps it as a picture.
int WrapLevels(TextureBuild& build) {
    for (uint32_t i = 0; i < build.levelCount; ++i) {
        IDirect3DSurface8* source = nullptr;
        IDirect3DSurface8* target = nullptr;
        const bool got = SUCCEEDED(build.staging->GetSurfaceLevel(i, &source)) &&
                         SUCCEEDED(build.final->GetSurfaceLevel(i, &target));
        // On success the level stays locked after its surface pointer is released below, because
        // the staging texture still owns the surface.
        const int wrapped = got ? WrapSurface(source, &build.levels[i]) : -1;
        if (source) source->Release();
        if (target) target->Release();
        if (wrapped != 0) return -1;
        build.locked[i] = true;
    }
    return 0;
}

int CopyLevels(TextureBuild& build, IDirect3DDevice8* device) {
    for (uint32_t i = 0; i < build.levelCount; ++i) {
        IDirect3DSurface8* source = nullptr;
        IDirect3DSurface8* target = nullptr;
        bool ok = SUCCEEDED(build.staging->GetSurfaceLevel(i, &source)) &&
                  SUCCEEDED(build.final->GetSurfaceLevel(i, &target));
        if (ok) {
            // CopyRects needs an unlocked source, so the image and the lock both go first.
            build.levels[i].Release();
            ok = SUCCEEDED(source->UnlockRect());
            // Cleared even when the unlock failed, so the destructor does not unlock the level a
            // second time.
            build.locked[i] = false;
            // A null rectangle list with count 0 copies the whole surface.
            ok = ok && SUCCEEDED(device->CopyRects(source, nullptr, 0, target, nullptr));
        }
        if (source) source->Release();
        if (target) target->Release();
        if (!ok) return -1;
    }
    return 0;
}

}  // namespace

// Gives null for a format with no picture counterpart here, which WrapSurface turns into a failure
// before it locks anything.
const PixelFormat* PictureFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R8G8B8: return &FormatRGB24;
        case D3DFMT_A8R8G8B8: return &FormatA8R8G8B8;
        case D3DFMT_X8R8G8B8: return &FormatX8R8G8B8;
        case D3DFMT_R5G6B5: return &FormatR5G6B5;
        case D3DFMT_X1R5G5B5: return &FormatX1R5G5B5;
        case D3DFMT_A1R5G5B5: return &FormatA1R5G5B5;
        case D3DFMT_A4R4G4B4: return &FormatA4R4G4B4;
        default: return nullptr;
    }
}

// On 0 the surface is left locked and the caller must release the image and then unlock. On -1 it
// holds no lock.
int WrapSurface(IDirect3DSurface8* surface, Image* image) {
    D3DSURFACE_DESC desc{};
    if (!surface || FAILED(surface->GetDesc(&desc))) return -1;
    const PixelFormat* format = PictureFormat(desc.Format);
    if (!format) return -1;
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, 0))) return -1;
    // The row stride comes from the lock, as the driver may pad rows beyond width times pixel
    // size.
    const ImageDesc imageDesc{desc.Width, desc.Height, static_cast<uint32_t>(locked.Pitch), *format};
    if (image->Create(imageDesc, locked.pBits, nullptr) != 0) {
        surface->UnlockRect();
        return -1;
    }
    return 0;
}

// Pictures are clamped to this side even where the device takes larger: a 4K screen never shows
// more of one, and a hostile picture would otherwise cost a 256 MiB texture and its staging copy.
constexpr uint32_t kMaxPictureSide = 4096;

int CreateTexture(const Image& image, D3DFORMAT format) {
    Tables& t = GetTables();
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!device) return -1;

    // Each side is clamped by itself, so the proportions can change: 5000x3000 on a device that
    // takes 8192 becomes 4096x3000.
    const uint32_t width = std::min({image.Width(), t.maxTextureWidth, kMaxPictureSide});
    const uint32_t height = std::min({image.Height(), t.maxTextureHeight, kMaxPictureSide});
    // Refused before anything is allocated for it.
    const uint64_t bytes = TextureBytes(width, height, format);
    if (bytes > TextureBytesLeft()) {
        char what[64];
        snprintf(what, sizeof what, "a %ux%u texture", width, height);
        TraceBudgetRefusal(what, bytes);
        return -1;
    }
    const Image* picture = &image;
    Image clamped;
    if (width != image.Width() || height != image.Height()) {
        // A palette picture cannot be the target of a resample; its colours go to 32 bits.
        const PixelFormat& clampedFormat = image.Format().bits == 8 ? FormatA8R8G8B8 : image.Format();
        const ImageDesc desc{width, height, 0, clampedFormat};
        if (clamped.Create(desc, nullptr, nullptr) != 0 || clamped.Resample(image) != 0) return -1;
        picture = &clamped;
    }
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) ErrorBox("Texturas potencia de 2 por favor!");

    TextureBuild build;
    // A level count of 0 asks Direct3D for the full chain down to 1x1, for example 9 levels for
    // 256x64. Both textures use the same size and format, so their levels match one to one.
    HRESULT hr = device->CreateTexture(width, height, 0, 0, format, D3DPOOL_SYSTEMMEM, &build.staging);
    if (FAILED(hr)) build.staging = nullptr;
    if (SUCCEEDED(hr)) hr = device->CreateTexture(width, height, 0, 0, format, D3DPOOL_MANAGED, &build.final);
    if (FAILED(hr)) build.final = nullptr;
    if (FAILED(hr)) {
        if (hr == E_OUTOFMEMORY || hr == D3DERR_OUTOFVIDEOMEMORY) {
            Trace("Out of memory for a %ux%u texture\n", width, height);
        }
        return -1;
    }
    const uint32_t levelCount = build.staging->GetLevelCount();
    build.levels = TryAllocate<Image>(levelCount);
    // Zeroed because WrapLevels may stop halfway, and the levels it never reached must read as not
    // locked.
    build.locked = TryAllocateZeroed<bool>(levelCount);
    if (!build.levels || !build.locked) return -1;
    build.levelCount = levelCount;

    if (WrapLevels(build) != 0) return -1;
    if (FillMipChain(*picture, build.levels.get(), levelCount) != 0) return -1;
    if (CopyLevels(build, device) != 0) return -1;

    TextureSlot slot;
    slot.kind = TextureKind::Picture;
    slot.texture = build.final;
    slot.width = width;
    slot.height = height;
    slot.format = format;
    slot.budgetBytes = bytes;
    build.final = nullptr;  // the slot owns it now
    // When the table cannot grow, AddTextureSlot releases the texture itself. Had build.final not
    // been cleared above, the destructor would release it a second time.
    return AddTextureSlot(slot);
}

}  // namespace ResourceManager
