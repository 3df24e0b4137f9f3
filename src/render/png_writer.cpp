#include <csetjmp>
#include <cstdio>
#include <memory>

#include <png.h>

#include "platform/base/try_allocate.h"
#include "render/png_writer.h"

namespace {

constexpr int kPngBitDepth = 8;
constexpr uint32_t kRgbaBytes = 4;

// Rows of red, green, blue, alpha bytes from the picture's A8R8G8B8 form.
std::unique_ptr<uint8_t[]> RgbaRows(const Image& argb) {
    const size_t rowBytes = static_cast<size_t>(argb.Width()) * kRgbaBytes;
    std::unique_ptr<uint8_t[]> rgba = TryAllocate<uint8_t>(rowBytes * argb.Height() + 1);
    if (!rgba) return nullptr;
    for (uint32_t y = 0; y < argb.Height(); ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(argb.PixelAddress(0, y));
        uint8_t* out = rgba.get() + y * rowBytes;
        for (uint32_t x = 0; x < argb.Width(); ++x) {
            out[x * 4 + 0] = static_cast<uint8_t>(in[x] >> 16);
            out[x * 4 + 1] = static_cast<uint8_t>(in[x] >> 8);
            out[x * 4 + 2] = static_cast<uint8_t>(in[x]);
            out[x * 4 + 3] = static_cast<uint8_t>(in[x] >> 24);
        }
    }
    return rgba;
}

// libpng reports errors by jumping back here; nothing in this frame needs unwinding, so the
// row pointers are the caller's (height of them, at least one).
int Encode(FILE* file, const uint8_t* rgba, uint32_t width, uint32_t height, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * kRgbaBytes);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, kPngBitDepth, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

int WritePng(const Image& image, const char* path) {
    Image argb;
    const ImageDesc desc = {image.Width(), image.Height(), 0, FormatA8R8G8B8};
    if (argb.Create(desc, nullptr, nullptr) != 0 || argb.Convert(image) != 0) return -1;
    const std::unique_ptr<uint8_t[]> rgba = RgbaRows(argb);
    const std::unique_ptr<png_bytep[]> rows = TryAllocate<png_bytep>(desc.height ? desc.height : 1);
    if (!rgba || !rows) return -1;
    FILE* file = fopen(path, "wb");
    int result = file ? Encode(file, rgba.get(), desc.width, desc.height, rows.get()) : -1;
    if (file && fclose(file) != 0) result = -1;
    if (file && result != 0) remove(path);
    return result;
}
