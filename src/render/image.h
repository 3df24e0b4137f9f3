#pragma once
// In-memory pictures: decoded files, and locked texture levels wrapped over borrowed memory.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "render/pixel_format.h"

// Rows are stored top row first, pitch bytes apart.
struct ImageDesc {
    uint32_t width;
    uint32_t height;
    uint32_t pitch;
    PixelFormat format;
};

inline constexpr uint32_t kPaletteEntries = 256;

// Palette entries are FormatX8R8G8B8 pixels (in a file: blue, green, red, reserved byte).
struct ImagePalette {
    uint32_t entries[kPaletteEntries];
    PixelFormat format;
};

inline constexpr uint32_t kMaxImageLabel = 32;  // 31 characters and the terminator

class Image {
public:
    Image() { Init(); }
    ~Image() { Release(); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Makes an empty record: no pixels, no palette, all flags false, empty label.
    void Init();
    // Frees owned memory (never borrowed memory) and marks the record "INVALID".
    void Release();
    // Releases the old storage and takes the descriptor. With null pixels the memory is
    // allocated (pitch = width x bytes per pixel, not cleared); otherwise the given memory
    // is borrowed with the descriptor's pitch. 8-bit formats get the given palette or a new one.
    int Create(const ImageDesc& desc, void* pixels, ImagePalette* palette);
    void GetDesc(ImageDesc* desc) const { *desc = descriptor; }
    // No bounds check.
    uint8_t* PixelAddress(uint32_t x, uint32_t y) const {
        return pixels + x * (descriptor.format.bits / 8) + static_cast<uintptr_t>(y) * descriptor.pitch;
    }

    // Copies src (of the same size) into this image, converting pixel formats.
    int Convert(const Image& src);
    // Fills this image, of any size and format, from src with a box filter.
    int Resample(const Image& src);
    // Copies a clipped rectangle between two images of the same format.
    int CopyRect(const Image& src, int srcX, int srcY, int width, int height, int dstX, int dstY);
    // Decodes a Targa, Windows bitmap or JPEG file read through the FileSystem; with tryPairs
    // an "@RGB"/"@ALPHA" pair of JPEG files beside the name takes precedence.
    int Load(const char* name, bool tryPairs);

    uint32_t Width() const { return descriptor.width; }
    uint32_t Height() const { return descriptor.height; }
    const PixelFormat& Format() const { return descriptor.format; }

    char label[kMaxImageLabel];
    ImageDesc descriptor;
    bool ownsPixels;
    bool ownsPalette;
    bool hasStorage;
    uint8_t* pixels;         // pixelStore's, or borrowed
    ImagePalette* palette;   // paletteStore's, or borrowed
    // Pixel blocks come from malloc, beside operator new: the loaders' out-of-memory tests
    // refuse operator new to fail a device texture while the picture behind it still loads.
    struct FreeBytes {
        void operator()(uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<uint8_t[], FreeBytes> pixelStore;
    std::unique_ptr<ImagePalette> paletteStore;
};

// Fills the mip levels (already created, largest first, all of one format) from src,
// dithering 16-bit levels by error diffusion.
int FillMipChain(const Image& src, Image* levels, uint32_t count);
