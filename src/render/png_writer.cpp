/*
 * Converts a picture to A8R8G8B8, reorders its pixels into red, green, blue, alpha bytes and hands
 * those rows to WritePngRows. The conversion and the byte buffer are finished before the file is
 * opened, so a failure in either leaves the path untouched.
 */
#include <cstdio>
#include <memory>

#include "platform/base/try_allocate.h"
#include "platform/d3d/png_rows.h"
#include "render/png_writer.h"

namespace {

constexpr uint32_t kRgbaBytes = 4;

// Rows of red, green, blue, alpha bytes from the picture's A8R8G8B8 form.
std::unique_ptr<uint8_t[]> RgbaRows(const Image& argb) {
    const size_t rowBytes = static_cast<size_t>(argb.Width()) * kRgbaBytes;
    // The extra byte keeps the request above zero for a picture without pixels.
    std::unique_ptr<uint8_t[]> rgba = TryAllocate<uint8_t>(rowBytes * argb.Height() + 1);
    if (!rgba) return nullptr;
    for (uint32_t y = 0; y < argb.Height(); ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(argb.PixelAddress(0, y));
        uint8_t* out = rgba.get() + y * rowBytes;
        for (uint32_t x = 0; x < argb.Width(); ++x) {
            // The word 0x80FF4020 becomes the bytes FF 40 20 80.
            out[x * 4 + 0] = static_cast<uint8_t>(in[x] >> 16);
            out[x * 4 + 1] = static_cast<uint8_t>(in[x] >> 8);
            out[x * 4 + 2] = static_cast<uint8_t>(in[x]);
            out[x * 4 + 3] = static_cast<uint8_t>(in[x] >> 24);
        }
    }
    return rgba;
}

}  // namespace

int WritePng(const Image& image, const char* path) {
    Image argb;
    const ImageDesc desc = {image.Width(), image.Height(), 0, FormatA8R8G8B8};
    if (argb.Create(desc, nullptr, nullptr) != 0 || argb.Convert(image) != 0) return -1;
    const std::unique_ptr<uint8_t[]> rgba = RgbaRows(argb);
    if (!rgba) return -1;
    FILE* file = fopen(path, "wb");
    int result = file ? D3DOutput::WritePngRows(file, desc.width, desc.height, true, rgba.get()) : -1;
    // Closing can flush buffered bytes to disk, so its failure counts as a failed write.
    if (file && fclose(file) != 0) result = -1;
    if (file && result != 0) remove(path);
    return result;
}
