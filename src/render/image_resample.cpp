/*
 * Scales one image into another of a different size and format. Image::Resample converts the
 * source to an A8R8G8B8 working copy, filters its rows and then its columns with a box filter, and
 * converts the result to the destination's format. Equal sizes need only the conversion, and an
 * exact halving of power-of-two sizes into two of the 16-bit formats takes a shorter integer path.
 * The destination's pixels are written in the last step, after every working buffer has been
 * obtained.
 */
#include <algorithm>
#include <cmath>

#include "platform/base/try_allocate.h"
#include "render/image.h"

namespace {

// Single-precision weights put a flat run's mean a hair under its value (254.99998 for 255);
// the slack keeps such means on their value before truncation.
constexpr float kTruncationSlack = 1.0f / 4096;

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

int CreateWorking(Image& image, uint32_t width, uint32_t height) {
    const ImageDesc desc = {width, height, 0, FormatA8R8G8B8};
    return image.Create(desc, nullptr, nullptr);
}

uint32_t Word(const Image& image, uint32_t x, uint32_t y) {
    return *reinterpret_cast<const uint32_t*>(image.PixelAddress(x, y));
}

// Halving into 16 bits: each channel of the four pixels is quartered before the sum, so the
// sum never needs more than eight bits.
void HalveInto16(const Image& t1, Image& dst) {
    // Four pixels of 255 give 4 * 63 = 252, which still shifts down to a full 31 or 63, so white
    // stays white.
    const bool is565 = dst.Format() == FormatR5G6B5;
    for (uint32_t y = 0; y < dst.Height(); ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(dst.PixelAddress(0, y));
        for (uint32_t x = 0; x < dst.Width(); ++x) {
            const uint32_t block[4] = {Word(t1, 2 * x, 2 * y), Word(t1, 2 * x + 1, 2 * y), Word(t1, 2 * x, 2 * y + 1),
                                       Word(t1, 2 * x + 1, 2 * y + 1)};
            uint32_t red = 0, green = 0, blue = 0;
            for (uint32_t c : block) {
                red += ((c >> 16) & 0xFF) / 4;
                green += ((c >> 8) & 0xFF) / 4;
                blue += (c & 0xFF) / 4;
            }
            row[x] = is565 ? static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3))
                           : static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
        }
    }
}

// One box-filtered sample of the line p[0..n) over [x0, x1).
uint32_t BoxSample(const uint32_t* p, uint32_t n, float x0, float x1) {
    if (x1 > static_cast<float>(n)) x1 = static_cast<float>(n);  // rounding must not reach past the line
    const float left = std::ceil(x0);
    if (left > x1) {
        // The interval lies inside one pixel: enlarging repeats it.
        const uint32_t i = static_cast<uint32_t>(x0);
        return p[i < n ? i : n - 1];
    }
    // Whole pixels run from i0 up to i1, with wl and wr the parts covered on either side.
    // Shrinking 5 pixels to 2, the second interval is [2.5, 5): half of pixel 2, then pixels 3 and
    // 4, over a total of 2.5.
    const int i0 = static_cast<int>(left);
    const float wl = left - x0;
    const float right = std::floor(x1);
    const int i1 = static_cast<int>(right > x0 ? right : x0);
    const float wr = x1 - std::max(x0, static_cast<float>(i1));

    float sum[4] = {0, 0, 0, 0};
    auto add = [&sum](uint32_t c, float w) {
        sum[0] += static_cast<float>(c >> 24) * w;
        sum[1] += static_cast<float>((c >> 16) & 0xFF) * w;
        sum[2] += static_cast<float>((c >> 8) & 0xFF) * w;
        sum[3] += static_cast<float>(c & 0xFF) * w;
    };
    // A nonzero wl means x0 lies past a whole position, so i0 is at least 1; a nonzero wr means x1
    // lies beyond i1, so i1 is below n. These tests keep both reads inside the line.
    if (wl != 0) add(p[i0 - 1], wl);
    for (int i = i0; i < i1; ++i) add(p[i], 1.0f);
    if (wr != 0) add(p[i1], wr);
    const float total = static_cast<float>(i1 - i0) + wl + wr;
    // An interval that rounding has pushed to the very end of the line is empty; it takes the last
    // pixel instead of dividing by zero.
    if (!(total > 0)) return p[std::min(static_cast<uint32_t>(i0), n - 1)];
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t v = static_cast<uint32_t>(sum[c] / total + kTruncationSlack);
        out = (out << 8) | (v > 0xFF ? 0xFF : v);
    }
    return out;
}

// Resamples a line of n pixels into count pixels written stride words apart. The start of each
// interval advances by an integer part and a carried fraction.
void ResampleLine(const uint32_t* p, uint32_t n, uint32_t* out, uint32_t count, uint32_t stride) {
    // Count must not be zero; Resample returns early for an empty destination.
    const float step = static_cast<float>(n) / static_cast<float>(count);
    const int stepWhole = static_cast<int>(step);
    const float stepFraction = step - static_cast<float>(stepWhole);
    int startWhole = 0;
    float startFraction = 0;
    for (uint32_t j = 0; j < count; ++j) {
        const float x0 = static_cast<float>(startWhole) + startFraction;
        out[j * stride] = BoxSample(p, n, x0, x0 + step);
        startWhole += stepWhole;
        startFraction += stepFraction;
        // A fraction of exactly 1 may stay, as the sum of both parts is the same: with a step of
        // 0.5 the third start is 0 + 1.0.
        if (startFraction > 1.0f) {
            startFraction -= 1.0f;
            startWhole += 1;
        }
    }
}

// The first pass changes only the width, so t2 has the new width and the old height; the second
// changes the height.
int ResampleSeparable(const Image& t1, Image& dst) {
    const uint32_t width = dst.Width(), height = dst.Height();
    Image t2, t3;
    if (CreateWorking(t2, width, t1.Height()) != 0 || CreateWorking(t3, width, height) != 0) return -1;
    for (uint32_t y = 0; y < t1.Height(); ++y) {
        ResampleLine(reinterpret_cast<const uint32_t*>(t1.PixelAddress(0, y)), t1.Width(),
                     reinterpret_cast<uint32_t*>(t2.PixelAddress(0, y)), width, 1);
    }
    const std::unique_ptr<uint32_t[]> columnStore = TryAllocate<uint32_t>(t1.Height());
    if (!columnStore) return -1;
    uint32_t* column = columnStore.get();
    uint32_t* t3Words = reinterpret_cast<uint32_t*>(t3.pixels);
    for (uint32_t x = 0; x < width; ++x) {
        // BoxSample reads neighbouring words, so each column is gathered into a contiguous line
        // first. The output goes straight down t3, one pitch in words apart.
        for (uint32_t y = 0; y < t1.Height(); ++y) column[y] = Word(t2, x, y);
        ResampleLine(column, t1.Height(), t3Words + x, height, t3.descriptor.pitch / 4);
    }
    return dst.Convert(t3);
}

}  // namespace

// Returns 0, or -1 when the source is empty or a working image, buffer or conversion fails. An
// empty destination has nothing to fill and succeeds, even from an unequal empty source, because
// it is tested first.
int Image::Resample(const Image& src) {
    if (src.Width() == Width() && src.Height() == Height()) return Convert(src);
    if (Width() == 0 || Height() == 0) return 0;
    if (src.Width() == 0 || src.Height() == 0) return -1;
    Image t1;
    if (CreateWorking(t1, src.Width(), src.Height()) != 0 || t1.Convert(src) != 0) return -1;
    if (IsPowerOfTwo(t1.Width()) && IsPowerOfTwo(t1.Height()) && Width() * 2 == t1.Width() &&
        Height() * 2 == t1.Height() && (Format() == FormatR5G6B5 || Format() == FormatX1R5G5B5)) {
        HalveInto16(t1, *this);
        return 0;
    }
    return ResampleSeparable(t1, *this);
}
