#include "render/frame_png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPngBitDepth = 8;
constexpr int kRgbBytes = 3;
// Measured on the sample demo's frames: deflate level 1 with run-length matching on rows
// filtered against the row above writes a frame about eight times faster than libpng's
// defaults (level 6, every filter tried per row) for files about an eighth larger.
constexpr int kCompressionLevel = 1;
constexpr int kCompressionStrategy = Z_RLE;
constexpr int kRowFilter = PNG_FILTER_UP;

void ToRgb(const uint32_t* argb, int32_t width, uint8_t* rgb) {
    for (int32_t x = 0; x < width; ++x) {
        rgb[kRgbBytes * x] = static_cast<uint8_t>(argb[x] >> 16);
        rgb[kRgbBytes * x + 1] = static_cast<uint8_t>(argb[x] >> 8);
        rgb[kRgbBytes * x + 2] = static_cast<uint8_t>(argb[x]);
    }
}

// libpng reports errors by jumping back here; the row buffer belongs to the caller.
int Encode(FILE* file, const uint32_t* pixels, int32_t width, int32_t height, uint8_t* row) {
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
    png_init_io(png, file);
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_strategy(png, kCompressionStrategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kPngBitDepth,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        ToRgb(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), width, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

int WriteFramePng(const uint32_t* pixels, int32_t width, int32_t height, const char* path) {
    if (!pixels || width <= 0 || height <= 0 || !path) return -1;
    std::vector<uint8_t> row(static_cast<size_t>(width) * kRgbBytes);
    FILE* file = fopen(path, "wb");
    if (!file) return -1;
    int result = Encode(file, pixels, width, height, row.data());
    if (fclose(file) != 0) result = -1;
    if (result != 0) remove(path);
    return result;
}
