#include "render/frame_png.h"

#include <libdeflate.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr size_t kHeaderBytes = 13;
constexpr int kRgbBytes = 3;
// Each row is stored as its difference from the row above (PNG filter "up"), which turns the
// large flat and gradient areas of demo frames into runs of zeros, and compressed at level 1.
// Measured on the sample demo's frames, libdeflate does that in about half the time of zlib's
// fastest setting for the same size, and about a ninth of the time of libpng's defaults.
constexpr uint8_t kFilterUp = 2;
constexpr int kCompressionLevel = 1;

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

void PutBigEndian(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// Length, type, data and the CRC of type and data.
bool WriteChunk(FILE* file, const char* type, const uint8_t* data, size_t size) {
    uint8_t head[8];
    PutBigEndian(head, static_cast<uint32_t>(size));
    memcpy(head + 4, type, 4);
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size > 0) crc = libdeflate_crc32(crc, data, size);
    uint8_t tail[4];
    PutBigEndian(tail, crc);
    return fwrite(head, 1, sizeof head, file) == sizeof head && (size == 0 || fwrite(data, 1, size, file) == size) &&
           fwrite(tail, 1, sizeof tail, file) == sizeof tail;
}

// The image data before compression: per row the filter byte and the red, green and blue bytes
// minus those of the pixel above.
void FilterRows(const uint32_t* pixels, size_t width, size_t height, uint8_t* out) {
    for (size_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels + y * width;
        *out++ = kFilterUp;
        if (y == 0) {
            for (size_t x = 0; x < width; ++x, out += kRgbBytes) {
                out[0] = static_cast<uint8_t>(row[x] >> 16);
                out[1] = static_cast<uint8_t>(row[x] >> 8);
                out[2] = static_cast<uint8_t>(row[x]);
            }
            continue;
        }
        const uint32_t* above = row - width;
        for (size_t x = 0; x < width; ++x, out += kRgbBytes) {
            out[0] = static_cast<uint8_t>((row[x] >> 16) - (above[x] >> 16));
            out[1] = static_cast<uint8_t>((row[x] >> 8) - (above[x] >> 8));
            out[2] = static_cast<uint8_t>(row[x] - above[x]);
        }
    }
}

// One compressor per thread: making one costs more than a small frame's compression.
libdeflate_compressor* ThreadCompressor() {
    thread_local Compressor compressor(libdeflate_alloc_compressor(kCompressionLevel), libdeflate_free_compressor);
    return compressor.get();
}

}  // namespace

int WriteFramePng(const uint32_t* pixels, int32_t width, int32_t height, const char* path) {
    if (!pixels || width <= 0 || height <= 0 || !path) return -1;
    libdeflate_compressor* compressor = ThreadCompressor();
    if (!compressor) return -1;
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    std::vector<uint8_t> filtered(h * (1 + w * kRgbBytes));
    FilterRows(pixels, w, h, filtered.data());
    std::vector<uint8_t> compressed(libdeflate_zlib_compress_bound(compressor, filtered.size()));
    const size_t size =
        libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), compressed.data(), compressed.size());
    if (size == 0) return -1;

    uint8_t header[kHeaderBytes] = {};
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header + 4, static_cast<uint32_t>(height));
    header[8] = kBitDepth;
    header[9] = kColourTypeRgb;  // compression, filter method and interlace stay 0
    FILE* file = fopen(path, "wb");
    if (!file) return -1;
    bool ok = fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature &&
              WriteChunk(file, "IHDR", header, sizeof header) && WriteChunk(file, "IDAT", compressed.data(), size) &&
              WriteChunk(file, "IEND", nullptr, 0);
    if (fclose(file) != 0) ok = false;
    if (!ok) remove(path);
    return ok ? 0 : -1;
}
