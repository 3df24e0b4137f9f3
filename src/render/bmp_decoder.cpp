/*
 * Loads an uncompressed BMP with 8-bit palette indices or 24-bit pixels from a stream into an
 * Image. The decoder reads both headers in one go, refuses layouts it does not handle, and checks
 * that the stream is long enough for the declared rows before it creates the image. The palette
 * and then the pixel rows follow. All steps share the stream's position, so each seek prepares the
 * read or measurement after it.
 */
#include <cstring>

#include "platform/base/try_allocate.h"
#include "render/image_decoders.h"

namespace {

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kBmpUncompressed = 0;
constexpr uint32_t kBmpRowAlignment = 4;
constexpr size_t kBmpPaletteEntrySize = 4;  // blue, green, red, reserved

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is made unsigned before its shift, because a value of 0x80 or more moved up 24 bits
// does not fit a signed int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The palette follows the information header, whose own size field says where it ends (newer
// writers use longer headers). It holds the colours in use, or 256 when that count is 0.
int ReadPalette(Stream& stream, uint32_t infoSize, uint32_t coloursUsed, ImagePalette& palette) {
    memset(palette.entries, 0, sizeof palette.entries);
    // A count above 256 is treated like 0, which keeps the read inside both arrays. With 16
    // colours in use, 64 bytes are read and entries 16 to 255 stay 0.
    const uint32_t count = coloursUsed == 0 || coloursUsed > kPaletteEntries ? kPaletteEntries : coloursUsed;
    // With a 40-byte information header the caller has already left the stream at byte 54, where
    // the palette starts. A 124-byte header moves the start to 14 + 124 = 138.
    if (infoSize > kBmpInfoHeaderSize &&
        stream.Seek(static_cast<int32_t>(kBmpFileHeaderSize + infoSize), kSeekStart) != 0) {
        return -1;
    }
    uint8_t bytes[kPaletteEntries * kBmpPaletteEntrySize];
    if (stream.Read(bytes, count * kBmpPaletteEntrySize, 1) != 1) return -1;
    for (uint32_t i = 0; i < count; ++i) palette.entries[i] = Le32(bytes + i * kBmpPaletteEntrySize);
    return 0;
}

}  // namespace

int DecodeBmp(Stream& stream, Image& image) {
    uint8_t header[kBmpFileHeaderSize + kBmpInfoHeaderSize];
    if (stream.Read(header, sizeof header, 1) != 1) return -1;
    const uint32_t pixelOffset = Le32(header + 10);
    const uint8_t* info = header + kBmpFileHeaderSize;
    const uint32_t infoSize = Le32(info);
    const int32_t width = static_cast<int32_t>(Le32(info + 4));
    const int32_t height = static_cast<int32_t>(Le32(info + 8));
    const uint32_t bitCount = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const uint32_t coloursUsed = Le32(info + 32);
    if ((bitCount != 8 && bitCount != 24) || compression != kBmpUncompressed) return -1;
    // Only bottom-up bitmaps (positive height) load.
    if (width <= 0 || height <= 0 || !IsSensibleImageSize(width, height)) return -1;

    const ImageDesc desc = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0,
                            bitCount == 8 ? FormatP8 : FormatBGR24};
    const size_t rowBytes = desc.width * desc.format.BytesPerPixel();
    // Stored rows are padded to a multiple of 4 bytes: 15 bytes of pixels take (15 + 3) / 4 * 4 =
    // 16.
    const size_t storedRowBytes = (rowBytes + kBmpRowAlignment - 1) / kBmpRowAlignment * kBmpRowAlignment;
    // The file must hold the rows it declares after the pixel-data offset before they are allocated.
    if (pixelOffset > INT32_MAX || stream.Seek(static_cast<int32_t>(pixelOffset), kSeekStart) != 0) return -1;
    const int64_t left = BytesLeft(stream);
    if (left < 0 || static_cast<uint64_t>(left) < static_cast<uint64_t>(storedRowBytes) * desc.height) return -1;
    // Back to the end of the 40-byte header, where ReadPalette expects the stream when it does not
    // seek itself.
    if (stream.Seek(static_cast<int32_t>(kBmpFileHeaderSize + kBmpInfoHeaderSize), kSeekStart) != 0) return -1;

    if (image.Create(desc, nullptr, nullptr) != 0) return -1;
    if (bitCount == 8 && ReadPalette(stream, infoSize, coloursUsed, *image.palette) != 0) return -1;
    if (stream.Seek(static_cast<int32_t>(pixelOffset), kSeekStart) != 0) return -1;
    const std::unique_ptr<uint8_t[]> storedRows = TryAllocate<uint8_t>(storedRowBytes * desc.height);
    if (!storedRows) return -1;
    uint8_t* stored = storedRows.get();
    const bool read = stream.Read(stored, storedRowBytes * desc.height, 1) == 1;
    if (read) {
        for (uint32_t row = 0; row < desc.height; ++row) {
            // The first stored row is the bottom line of the picture: with a height of 4 it goes
            // to image row 3. Copying rowBytes leaves the padding behind.
            memcpy(image.PixelAddress(0, desc.height - 1 - row), stored + row * storedRowBytes, rowBytes);
        }
    }
    return read ? 0 : -1;
}
