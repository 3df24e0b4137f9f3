#include "platform/d3d/headless_presenter.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace D3DOutput {

void HeadlessPresenter::PresentFrame(const Frame& frame) {
    width_ = frame.width;
    height_ = frame.height;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    uint32_t* to = pixels_.data();
    ForBands(height_, pixels_.size(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uint32_t* row = frame.pixels + static_cast<size_t>(y) * frame.pitch;
            std::copy(row, row + width_, to + static_cast<size_t>(y) * width_);
        }
    });
    ++frames_;
}

namespace {

// libpng reports errors by longjmp; everything the writer owns lives outside the jump.
int WriteRows(FILE* file, int width, int height, const std::vector<uint8_t>& rgb) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * width * 3));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

int HeadlessPresenter::WritePng(const char* path) const {
    if (frames_ == 0 || width_ <= 0 || height_ <= 0 || !path) return -1;
    std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
    ForBands(height_, pixels_.size(), [&](int begin, int end) {
        const size_t last = static_cast<size_t>(end) * width_;
        for (size_t i = static_cast<size_t>(begin) * width_; i < last; ++i) {
            rgb[3 * i] = static_cast<uint8_t>(pixels_[i] >> 16);
            rgb[3 * i + 1] = static_cast<uint8_t>(pixels_[i] >> 8);
            rgb[3 * i + 2] = static_cast<uint8_t>(pixels_[i]);
        }
    });
    FILE* file = std::fopen(path, "wb");
    if (!file) return -1;
    const int result = WriteRows(file, width_, height_, rgb);
    if (std::fclose(file) != 0) return -1;
    return result;
}

}  // namespace D3DOutput
