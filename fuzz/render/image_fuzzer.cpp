// Feeds arbitrary bytes to each picture decoder as if they were a file's contents.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/image.h"
#include "render/image_decoders.h"

namespace {

// A read-only stream over the fuzzer's bytes.
class BytesStream : public Stream {
public:
    BytesStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // The bytes come in through the constructor, so opening ignores its arguments and leaves the
    // position alone.
    int Open(const char*, const char*) override { return 0; }
    int Close() override { return 0; }
    int Read(void* buffer, size_t size, size_t count) override {
        // A zero size would divide by zero below.
        if (size == 0 || count == 0) return 0;
        // Rounds down to whole items and leaves a partial one unread: with 10 bytes, position 4,
        // size 4 and count 3, one item is copied and the position becomes 8.
        const size_t items = std::min(count, (size_ - position_) / size);
        memcpy(buffer, data_ + position_, items * size);
        position_ += items * size;
        return static_cast<int>(items);
    }
    int Write(const void*, size_t, size_t) override { return -1; }
    int32_t Tell() override { return static_cast<int32_t>(position_); }
    int Seek(int32_t offset, int origin) override {
        const int64_t base = origin == kSeekCurrent ? static_cast<int64_t>(position_)
                             : origin == kSeekEnd   ? static_cast<int64_t>(size_)
                                                    : 0;
        const int64_t target = base + offset;
        // A refused seek leaves the position as it was.
        if (target < 0) return -1;
        // Clamping to the end keeps position_ at or below size_. Read's unsigned subtraction
        // relies on that, since a larger position would wrap it to a huge count.
        position_ = static_cast<size_t>(std::min<int64_t>(target, static_cast<int64_t>(size_)));
        return 0;
    }
    int Print(const char*) override { return -1; }
    int Flush() override { return 0; }
    char* Gets(char*, int) override { return nullptr; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// Touches every decoded pixel so that a short buffer shows up under the sanitizers.
void Consume(const Image& image) {
    if (!image.pixels) return;
    Image argb;
    const ImageDesc desc = {image.Width(), image.Height(), 0, FormatA8R8G8B8};
    if (argb.Create(desc, nullptr, nullptr) == 0) argb.Convert(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each decoder gets its own stream and image, so it starts at byte 0 and sees nothing left by
    // the one before.
    for (auto decode : {DecodeTga, DecodeBmp, DecodeJpeg}) {
        BytesStream stream(data, size);
        Image image;
        if (decode(stream, image) == 0) Consume(image);
    }
    return 0;
}
