/*
 * Fills a chain of images from one source picture, for use as mip levels. FillMipChain takes one
 * of two routes. A true-colour source with 16-bit or 32-bit levels fills level 0 first, and each
 * later level is then made from the one before it, so the order of the levels matters. Any other
 * pairing resamples every level straight from the source. A 16-bit level of the source's own size
 * is dithered by error diffusion, and an exact halving averages 2x2 blocks.
 */
#include <algorithm>
#include <cstring>

#include "platform/base/try_allocate.h"
#include "render/image.h"
#include "render/image_convert_rows.h"

namespace {

// Error diffusion weights, out of 16: right, below-left, below, below-right.
constexpr uint32_t kErrorRight = 7;
// The four weights add up to kErrorScale, so a pixel inside the picture passes on the whole of its
// error.
constexpr uint32_t kErrorBelowLeft = 1;
constexpr uint32_t kErrorBelow = 5;
constexpr uint32_t kErrorBelowRight = 3;
constexpr uint32_t kErrorScale = 16;
constexpr uint32_t kMaxChannels = 4;

bool IsTrueColourSource(const PixelFormat& f) {
    return f == FormatA8R8G8B8 || f == FormatX8R8G8B8 || f == FormatRGB24 || f == FormatBGR24;
}

// A side of one pixel never qualifies: going from 4x1 to 2x1 the heights are 1 and 1, and 1 * 2 is
// not 1. Such levels, and those under an odd size, go through Resample, so the averages may read
// two full rows and columns for each pixel.
bool IsExactHalf(const Image& smaller, const Image& larger) {
    return smaller.Width() * 2 == larger.Width() && smaller.Height() * 2 == larger.Height();
}

// Loss is the number of low bits an 8-bit value gives up to fit the channel; argbShift is where
// that value sits in an A8R8G8B8 word.
struct Channel {
    uint32_t mask, shift, loss, argbShift;
};

// The channels of the level format in alpha, red, green, blue order.
void LevelChannels(const PixelFormat& f, Channel out[kMaxChannels]) {
    out[0] = {f.alphaMask, f.alphaShift, f.alphaLoss, 24};
    out[1] = {f.redMask, f.redShift, f.redLoss, 16};
    out[2] = {f.greenMask, f.greenShift, f.greenLoss, 8};
    out[3] = {f.blueMask, f.blueShift, f.blueLoss, 0};
}

// Unpacks one source row to A8R8G8B8 words, through a specialised converter when there is one.
void UnpackSourceRow(const Image& src, uint32_t y, uint32_t* argb, ConvertRowFunction toArgb) {
    if (src.Format() == FormatA8R8G8B8) {
        memcpy(argb, src.PixelAddress(0, y), src.Width() * sizeof(uint32_t));
    } else if (toArgb) {
        toArgb(src.PixelAddress(0, y), reinterpret_cast<uint8_t*>(argb), src.Width());
    } else {
        UnpackRow(src.Format(), src.PixelAddress(0, y), argb, src.Width());
    }
}

// Level 0 of a 16-bit chain at the source's size: the bits each channel loses are carried to
// the neighbours (7 right; 1, 5, 3 below) so flat areas keep their mean tone.
int DiffuseInto16(const Image& src, Image& level) {
    const uint32_t width = src.Width();
    // A 24-bit source has no alpha to diffuse; its alpha bits stay zero.
    const uint32_t first = src.Format().bits == 32 ? 0 : 1;
    const uint32_t channels = kMaxChannels - first;
    Channel all[kMaxChannels];
    LevelChannels(level.Format(), all);
    const Channel* channel = all + first;

    // One spare pixel at each end of a row takes the errors sent left of the first pixel and right
    // of the last, so the loop needs no edge tests.
    const size_t rowEntries = static_cast<size_t>(width + 2) * channels;
    // Two rows are enough, as errors reach only one row down; the parity of y swaps their roles.
    // They start zeroed because the first row has no row above it.
    const std::unique_ptr<uint16_t[]> errorRows = TryAllocateZeroed<uint16_t>(rowEntries * 2);
    const std::unique_ptr<uint32_t[]> argbRow = TryAllocate<uint32_t>(width ? width : 1);
    if (!errorRows || !argbRow) return -1;
    uint16_t* errors = errorRows.get();
    uint32_t* argb = argbRow.get();
    const ConvertRowFunction toArgb = FindFastRowConverter(src.Format(), FormatA8R8G8B8);
    for (uint32_t y = 0; y < src.Height(); ++y) {
        uint16_t* current = errors + (y & 1) * rowEntries;
        uint16_t* next = errors + ((y + 1) & 1) * rowEntries;
        // This buffer still holds the errors of the row just finished, which must go before new
        // ones are added.
        memset(next, 0, rowEntries * sizeof(uint16_t));
        UnpackSourceRow(src, y, argb, toArgb);
        uint16_t* out = reinterpret_cast<uint16_t*>(level.PixelAddress(0, y));
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t packed = 0;
            for (uint32_t c = 0; c < channels; ++c) {
                const Channel& ch = channel[c];
                // The + 1 steps over the left spare pixel. The sum below is capped at 255, so that
                // 252 with a carried 6 becomes 255 and does not spill into a higher bit.
                const uint32_t here = (x + 1) * channels + c;
                const uint32_t value =
                    std::min<uint32_t>(((argb[x] >> ch.argbShift) & 0xFF) + current[here] / kErrorScale, 0xFF);
                // With a loss of 3, a value of 205 is stored as 25 and leaves an error of 5. The
                // neighbours get 35, 5, 25 and 15 sixteenths, 80 in all, which is 5 again. An
                // entry collects at most 16 * 255, so 16 bits hold it.
                const uint32_t error = value & ((1u << ch.loss) - 1);
                current[here + channels] += static_cast<uint16_t>(error * kErrorRight);
                next[here - channels] += static_cast<uint16_t>(error * kErrorBelowLeft);
                next[here] += static_cast<uint16_t>(error * kErrorBelow);
                next[here + channels] += static_cast<uint16_t>(error * kErrorBelowRight);
                packed |= ((value >> ch.loss) << ch.shift) & ch.mask;
            }
            out[x] = static_cast<uint16_t>(packed);
        }
    }
    return 0;
}

// 2x2 average in the level's own channel widths; the remainder of each division is carried to
// the next pixel, through the whole level in row order.
void Average16(const Image& larger, Image& level) {
    Channel channel[kMaxChannels];
    LevelChannels(level.Format(), channel);
    // Without alpha the loop starts at red, and the bits outside the colour masks stay zero.
    const uint32_t first = level.Format().HasAlpha() ? 0 : 1;
    uint32_t carry[kMaxChannels] = {0, 0, 0, 0};
    for (uint32_t y = 0; y < level.Height(); ++y) {
        const uint16_t* top = reinterpret_cast<const uint16_t*>(larger.PixelAddress(0, 2 * y));
        const uint16_t* bottom = reinterpret_cast<const uint16_t*>(larger.PixelAddress(0, 2 * y + 1));
        uint16_t* out = reinterpret_cast<uint16_t*>(level.PixelAddress(0, y));
        for (uint32_t x = 0; x < level.Width(); ++x) {
            const uint32_t block[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
            uint32_t packed = 0;
            for (uint32_t c = first; c < kMaxChannels; ++c) {
                const Channel& ch = channel[c];
                const uint32_t maximum = ch.mask >> ch.shift;
                uint32_t sum = carry[c];
                for (uint32_t v : block) sum += (v & ch.mask) >> ch.shift;
                // Four 5-bit values of 10, 11, 11, 11 sum to 43: 10 is stored and 3 carried. The
                // same block next gives 46, so 11 is stored and 2 carried. A one-bit alpha set in
                // half of each block comes out alternately clear and set.
                packed |= std::min(sum / 4, maximum) << ch.shift;
                carry[c] = sum & 3;
            }
            out[x] = static_cast<uint16_t>(packed);
        }
    }
}

// Averages 2x2 blocks in 8-bit channels and drops the remainder, with no carry. Both images are
// read and written with the level's format, so they must share it.
void Average32(const Image& larger, Image& level) {
    const PixelFormat& f = level.Format();
    for (uint32_t y = 0; y < level.Height(); ++y) {
        const uint32_t* top = reinterpret_cast<const uint32_t*>(larger.PixelAddress(0, 2 * y));
        const uint32_t* bottom = reinterpret_cast<const uint32_t*>(larger.PixelAddress(0, 2 * y + 1));
        uint32_t* out = reinterpret_cast<uint32_t*>(level.PixelAddress(0, y));
        for (uint32_t x = 0; x < level.Width(); ++x) {
            const uint32_t block[4] = {UnpackPixel(f, top[2 * x]), UnpackPixel(f, top[2 * x + 1]),
                                       UnpackPixel(f, bottom[2 * x]), UnpackPixel(f, bottom[2 * x + 1])};
            uint32_t average = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (uint32_t c : block) sum += (c >> shift) & 0xFF;
                average |= (sum / 4) << shift;
            }
            out[x] = PackPixel(f, average);
        }
    }
}

// Diffusion pairs source and level pixels one to one, so it serves equal sizes only.
int FillFirstLevel16(const Image& src, Image& level) {
    if (level.Width() != src.Width() || level.Height() != src.Height()) return level.Resample(src);
    return DiffuseInto16(src, level);
}

int FillFirstLevel32(const Image& src, Image& level) {
    if (level.Width() != src.Width() || level.Height() != src.Height()) return level.Resample(src);
    return level.Convert(src);  // equal formats copy row by row
}

}  // namespace

// Returns 0, or -1 when the formats differ or a step fails; levels filled before the failure keep
// their new pixels. The sizes and the common format must be set by the caller beforehand.
int FillMipChain(const Image& src, Image* levels, uint32_t count) {
    if (count == 0) return 0;
    // The averages read one level and write the next through a single set of masks, so a mixed
    // chain is refused before any pixel is written.
    for (uint32_t k = 1; k < count; ++k) {
        if (!(levels[k].Format() == levels[0].Format())) return -1;
    }
    const uint32_t bits = levels[0].Format().bits;
    if (!IsTrueColourSource(src.Format()) || (bits != 16 && bits != 32)) {
        for (uint32_t k = 0; k < count; ++k) {
            if (levels[k].Resample(src) != 0) return -1;
        }
        return 0;
    }
    if ((bits == 16 ? FillFirstLevel16(src, levels[0]) : FillFirstLevel32(src, levels[0])) != 0) return -1;
    for (uint32_t k = 1; k < count; ++k) {
        if (!IsExactHalf(levels[k], levels[k - 1])) {
            if (levels[k].Resample(levels[k - 1]) != 0) return -1;
        } else if (bits == 16) {
            Average16(levels[k - 1], levels[k]);
        } else {
            Average32(levels[k - 1], levels[k]);
        }
    }
    return 0;
}
