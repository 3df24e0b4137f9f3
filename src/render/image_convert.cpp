/*
 * Converts a picture into another of equal size by the cheapest route that fits the two formats.
 * Image::Convert checks the sizes and picks the route; the helpers rely on that check and go row
 * by row, because the two pitches may differ.
 */
#include <cstring>

#include "platform/base/try_allocate.h"
#include "render/image.h"
#include "render/image_convert_rows.h"

namespace {

// Copies the pixels alone, so padding at the end of a destination row stays untouched.
int CopyRows(const Image& src, Image& dst) {
    const uint32_t rowBytes = src.Width() * src.Format().BytesPerPixel();
    for (uint32_t y = 0; y < src.Height(); ++y) memcpy(dst.PixelAddress(0, y), src.PixelAddress(0, y), rowBytes);
    return 0;
}

int ConvertRowsFast(const Image& src, Image& dst, ConvertRowFunction convert) {
    for (uint32_t y = 0; y < src.Height(); ++y) convert(src.PixelAddress(0, y), dst.PixelAddress(0, y), src.Width());
    return 0;
}

int ConvertRowsGeneral(const Image& src, Image& dst) {
    // One row of scratch is reused for the whole picture. At least one word is requested, so null
    // can only mean failure.
    const std::unique_ptr<uint32_t[]> scratch = TryAllocate<uint32_t>(src.Width() ? src.Width() : 1);
    if (!scratch) return -1;
    for (uint32_t y = 0; y < src.Height(); ++y) {
        ConvertRowGeneral(src.Format(), src.PixelAddress(0, y), dst.Format(), dst.PixelAddress(0, y), src.Width(),
                          scratch.get());
    }
    return 0;
}

// Pixel indices stay as they are and only the colours are repacked. The destination's palette is
// overwritten, even a borrowed one.
int ConvertPaletted(const Image& src, Image& dst) {
    const ImagePalette& from = *src.palette;
    ImagePalette& to = *dst.palette;
    for (uint32_t i = 0; i < kPaletteEntries; ++i) to.entries[i] = PackPixel(to.format, UnpackPixel(from.format, from.entries[i]));
    for (uint32_t y = 0; y < src.Height(); ++y) memcpy(dst.PixelAddress(0, y), src.PixelAddress(0, y), src.Width());
    return 0;
}

// Converts the 256 colours once and then looks them up, so a 640x480 picture needs 256 conversions
// instead of 307200. Both pictures' rows are walked by their own pitch.
int ExpandPalette(const Image& src, Image& dst) {
    const ImagePalette& from = *src.palette;
    const uint32_t bits = dst.Format().bits;
    uint32_t table[kPaletteEntries];
    for (uint32_t i = 0; i < kPaletteEntries; ++i) table[i] = PackPixel(dst.Format(), UnpackPixel(from.format, from.entries[i]));
    for (uint32_t y = 0; y < src.Height(); ++y) {
        const uint8_t* indices = src.PixelAddress(0, y);
        uint8_t* row = dst.PixelAddress(0, y);
        for (uint32_t x = 0; x < src.Width(); ++x) WritePixelValue(bits, row, x, table[indices[x]]);
    }
    return 0;
}

}  // namespace

int Image::Convert(const Image& src) {
    if (src.Width() != Width() || src.Height() != Height()) return -1;
    const bool srcIndexed = src.Format().bits == 8;
    const bool dstIndexed = Format().bits == 8;
    if (!srcIndexed && !dstIndexed) {
        // Equal formats must be caught first, since the fast lookup gives null for them and the
        // slower general route would run.
        if (src.Format() == Format()) return CopyRows(src, *this);
        if (ConvertRowFunction fast = FindFastRowConverter(src.Format(), Format())) return ConvertRowsFast(src, *this, fast);
        return ConvertRowsGeneral(src, *this);
    }
    if (srcIndexed && dstIndexed) return ConvertPaletted(src, *this);
    if (srcIndexed) return ExpandPalette(src, *this);
    return -1;  // no colour quantisation into a palette
}
