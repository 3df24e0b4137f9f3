#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "render/image_decoders.h"
#include "platform/base/try_allocate.h"

namespace {

constexpr size_t kTgaHeaderSize = 18;
constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaRunLengthTrueColour = 10;
constexpr uint8_t kTgaTopRowFirst = 0x20;
constexpr uint8_t kTgaRunPacket = 0x80;
constexpr uint8_t kTgaCountMask = 0x7F;
constexpr size_t kPacketReadChunk = 16384;

// Run-length data is read in chunks, not a byte or a pixel per call.
class ChunkReader {
public:
    explicit ChunkReader(Stream& stream) : stream_(stream) {}
    bool Take(uint8_t* out, size_t n) {
        while (n > 0) {
            if (next_ == end_ && !Refill()) return false;
            const size_t part = std::min(n, end_ - next_);
            memcpy(out, buffer_ + next_, part);
            next_ += part;
            out += part;
            n -= part;
        }
        return true;
    }

private:
    bool Refill() {
        const int got = stream_.Read(buffer_, 1, kPacketReadChunk);
        next_ = 0;
        end_ = got > 0 ? static_cast<size_t>(got) : 0;
        return end_ > 0;
    }
    Stream& stream_;
    uint8_t buffer_[kPacketReadChunk];
    size_t next_ = 0;
    size_t end_ = 0;
};

// Expands packets until the picture is full. A packet that runs past the end is cut there.
bool ReadRunLengthPixels(Stream& stream, uint8_t* out, size_t pixelCount, size_t bytesPerPixel) {
    std::unique_ptr<ChunkReader> reader = TryMake<ChunkReader>(stream);
    if (!reader) return false;
    size_t filled = 0;
    while (filled < pixelCount) {
        uint8_t header;
        if (!reader->Take(&header, 1)) return false;
        const size_t count = std::min<size_t>((header & kTgaCountMask) + 1, pixelCount - filled);
        uint8_t* at = out + filled * bytesPerPixel;
        if (header & kTgaRunPacket) {
            if (!reader->Take(at, bytesPerPixel)) return false;
            for (size_t i = 1; i < count; ++i) memcpy(at + i * bytesPerPixel, at, bytesPerPixel);
        } else if (!reader->Take(at, count * bytesPerPixel)) {
            return false;
        }
        filled += count;
    }
    return true;
}

// The first stored row of a bottom-up file is the bottom row of the picture.
bool FlipRows(Image& image) {
    const size_t rowBytes = static_cast<size_t>(image.Width()) * image.Format().BytesPerPixel();
    std::unique_ptr<uint8_t[]> swap = TryAllocate<uint8_t>(rowBytes);
    if (!swap) return false;
    for (uint32_t top = 0, bottom = image.Height() - 1; top < bottom; ++top, --bottom) {
        memcpy(swap.get(), image.PixelAddress(0, top), rowBytes);
        memcpy(image.PixelAddress(0, top), image.PixelAddress(0, bottom), rowBytes);
        memcpy(image.PixelAddress(0, bottom), swap.get(), rowBytes);
    }
    return true;
}

}  // namespace

int DecodeTga(Stream& stream, Image& image) {
    uint8_t header[kTgaHeaderSize];
    if (stream.Read(header, sizeof header, 1) != 1) return -1;
    const uint8_t idLength = header[0];
    const uint8_t colourMapType = header[1];
    const uint8_t imageType = header[2];
    const uint32_t width = header[12] | (header[13] << 8);
    const uint32_t height = header[14] | (header[15] << 8);
    const uint8_t depth = header[16];
    const bool topRowFirst = (header[17] & kTgaTopRowFirst) != 0;
    if (idLength != 0 && stream.Seek(idLength, kSeekCurrent) != 0) return -1;
    if (colourMapType != 0) return -1;
    if (imageType != kTgaTrueColour && imageType != kTgaRunLengthTrueColour) return -1;
    if (!IsSensibleImageSize(width, height)) return -1;

    // 24 bits is blue, green, red; every other depth is read as blue, green, red, alpha.
    const bool is24 = depth == 24;
    const ImageDesc desc = {width, height, 0, is24 ? FormatBGR24 : FormatA8R8G8B8};
    const size_t bytesPerPixel = desc.format.BytesPerPixel();
    const size_t pixelCount = static_cast<size_t>(width) * height;
    // The file must hold the pixels it declares before they are allocated: all of them
    // uncompressed, or at least one packet (header and a pixel) per 128 pixels run-length coded.
    const uint64_t packets = (pixelCount + kTgaCountMask) / (kTgaCountMask + 1);
    const uint64_t leastData = imageType == kTgaTrueColour ? pixelCount * bytesPerPixel : packets * (1 + bytesPerPixel);
    const int64_t left = BytesLeft(stream);
    if (left < 0 || static_cast<uint64_t>(left) < leastData) return -1;
    if (image.Create(desc, nullptr, nullptr) != 0) return -1;
    // The pixels are read straight into the picture (its rows are packed) and turned upright after.
    const bool read = imageType == kTgaTrueColour
                          ? stream.Read(image.pixels, pixelCount * bytesPerPixel, 1) == 1
                          : ReadRunLengthPixels(stream, image.pixels, pixelCount, bytesPerPixel);
    if (!read) return -1;
    return topRowFirst || FlipRows(image) ? 0 : -1;
}
