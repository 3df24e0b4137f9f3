/*
 * Copies each presented frame into a packed buffer and, on request, turns that copy into RGB bytes
 * for WritePngRows. Both steps hand ranges of rows to ForBands, and each range writes only its own
 * part of the output.
 */
#include "platform/d3d/headless_presenter.h"

#include <algorithm>
#include <cstdio>

#include "platform/d3d/png_rows.h"

namespace D3DOutput {

void HeadlessPresenter::PresentFrame(const Frame& frame) {
    width_ = frame.width;
    height_ = frame.height;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    uint32_t* to = pixels_.data();
    ForBands(height_, pixels_.size(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            // The pitch counts pixels, not bytes, and may exceed the width. With width 640 and
            // pitch 704, row 2 is read from index 1408 and stored at 1280.
            const uint32_t* row = frame.pixels + static_cast<size_t>(y) * frame.pitch;
            std::copy(row, row + width_, to + static_cast<size_t>(y) * width_);
        }
    });
    ++frames_;
}

int HeadlessPresenter::WritePng(const char* path) const {
    if (frames_ == 0 || width_ <= 0 || height_ <= 0 || !path) return -1;
    std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
    ForBands(height_, pixels_.size(), [&](int begin, int end) {
        const size_t last = static_cast<size_t>(end) * width_;
        for (size_t i = static_cast<size_t>(begin) * width_; i < last; ++i) {
            // The narrowing casts keep the low byte and alpha is dropped: 0x80FF4020 becomes FF,
            // 40, 20.
            rgb[3 * i] = static_cast<uint8_t>(pixels_[i] >> 16);
            rgb[3 * i + 1] = static_cast<uint8_t>(pixels_[i] >> 8);
            rgb[3 * i + 2] = static_cast<uint8_t>(pixels_[i]);
        }
    });
    FILE* file = std::fopen(path, "wb");
    if (!file) return -1;
    const int result = WritePngRows(file, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), false, rgb.data());
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(file) != 0) return -1;
    return result;
}

}  // namespace D3DOutput
