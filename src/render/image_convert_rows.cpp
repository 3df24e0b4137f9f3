/*
 * Converts single rows of pixels between formats. A table built at compile time holds one
 * specialised converter for each pairing of eight formats, and FindFastRowConverter searches it;
 * ConvertRowGeneral handles other pairs through a scratch row. The specialised converters unpack
 * each pixel to 8 bits per channel with alpha on top, then pack it into the target format, four
 * pixels at a time where neither side is 24-bit.
 */
#include <cstring>

#include "render/image_convert_rows.h"

namespace {

// Four pixels at once through the compiler's vector extension; the same channel expressions
// serve single pixels, so both roads compute identical values.
using Vec4x32 = uint32_t __attribute__((vector_size(16)));
using Vec4x16 = uint16_t __attribute__((vector_size(8)));

// Widens each channel to 8 bits by shifting, with the low bits left at zero: a 5-bit channel with
// a loss of 3 turns 31 into 248, not 255. V may be one pixel or a vector of four.
template <const PixelFormat& F, typename V>
inline V UnpackTo8888(V v) {
    const V red = ((v & F.redMask) >> F.redShift) << F.redLoss;
    const V green = ((v & F.greenMask) >> F.greenShift) << F.greenLoss;
    const V blue = ((v & F.blueMask) >> F.blueShift) << F.blueLoss;
    // Adding to a zero value fills a scalar and every vector lane alike. Formats without alpha
    // thus read as opaque.
    V alpha = V{} + 0xFFu;
    if constexpr (F.alphaLoss != PixelFormat::kNoAlphaLoss) {
        alpha = ((v & F.alphaMask) >> F.alphaShift) << F.alphaLoss;
    }
    return (alpha << 24) | ((red & 0xFFu) << 16) | ((green & 0xFFu) << 8) | (blue & 0xFFu);
}

// Narrows by dropping low bits without rounding: with a loss of 3, both 248 and 255 become 31.
// Formats without alpha get zeros in their unused bits.
template <const PixelFormat& F, typename V>
inline V PackFrom8888(V c) {
    const V red = ((c >> 16) & 0xFFu) >> F.redLoss;
    const V green = ((c >> 8) & 0xFFu) >> F.greenLoss;
    const V blue = (c & 0xFFu) >> F.blueLoss;
    V v = (red << F.redShift) | (green << F.greenShift) | (blue << F.blueShift);
    if constexpr (F.alphaLoss != PixelFormat::kNoAlphaLoss) v |= ((c >> 24) >> F.alphaLoss) << F.alphaShift;
    return v;
}

template <uint32_t Bits>
inline uint32_t Read(const uint8_t* row, uint32_t i) {
    if constexpr (Bits == 16) {
        // memcpy allows a row to start at any address, with no alignment needed.
        uint16_t v;
        memcpy(&v, row + i * 2, 2);
        return v;
    } else if constexpr (Bits == 24) {
        const uint8_t* p = row + i * 3;
        // The first byte in memory becomes the highest: 12 34 56 in hex reads as 0x123456. Write
        // splits the value in the same order, and the format's masks tell which channel is where.
        return (p[0] << 16) | (p[1] << 8) | p[2];
    } else {
        uint32_t v;
        memcpy(&v, row + i * 4, 4);
        return v;
    }
}

template <uint32_t Bits>
inline void Write(uint8_t* row, uint32_t i, uint32_t v) {
    if constexpr (Bits == 16) {
        const uint16_t w = static_cast<uint16_t>(v);
        memcpy(row + i * 2, &w, 2);
    } else if constexpr (Bits == 24) {
        uint8_t* p = row + i * 3;
        p[0] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v);
    } else {
        memcpy(row + i * 4, &v, 4);
    }
}

// Handles 16-bit and 32-bit pixels only; anything else would be read as 32-bit, so ConvertRowFast
// keeps 24-bit formats away. Narrow pixels are widened so that the shifts run in 32-bit lanes.
template <uint32_t Bits>
inline Vec4x32 Read4(const uint8_t* row, uint32_t i) {
    if constexpr (Bits == 16) {
        Vec4x16 narrow;
        memcpy(&narrow, row + i * 2, sizeof narrow);
        return __builtin_convertvector(narrow, Vec4x32);
    } else {
        Vec4x32 v;
        memcpy(&v, row + i * 4, sizeof v);
        return v;
    }
}

template <uint32_t Bits>
inline void Write4(uint8_t* row, uint32_t i, Vec4x32 v) {
    if constexpr (Bits == 16) {
        const Vec4x16 narrow = __builtin_convertvector(v, Vec4x16);
        memcpy(row + i * 2, &narrow, sizeof narrow);
    } else {
        memcpy(row + i * 4, &v, sizeof v);
    }
}

template <const PixelFormat& S, const PixelFormat& D>
void ConvertRowFast(const uint8_t* src, uint8_t* dst, uint32_t n) {
    uint32_t i = 0;
    if constexpr (S.bits != 24 && D.bits != 24) {
        constexpr uint32_t kStep = 4;
        for (; i + kStep <= n; i += kStep) {
            Write4<D.bits>(dst, i, PackFrom8888<D>(UnpackTo8888<S>(Read4<S.bits>(src, i))));
        }
    }
    // Finishes what the blocks of four leave over: for 10 pixels the blocks cover 0 to 7 and this
    // loop 8 and 9. With a 24-bit side it does the whole row.
    for (; i < n; ++i) Write<D.bits>(dst, i, PackFrom8888<D>(UnpackTo8888<S>(Read<S.bits>(src, i))));
}

struct FastEntry {
    const PixelFormat* src;
    const PixelFormat* dst;
    ConvertRowFunction convert;
};

// Adds one source format's eight targets. The list here and the one in FastTable must both agree
// with kTableFormats, which sizes the array.
template <const PixelFormat& S>
constexpr void AddRowsFrom(FastEntry* out, int& n) {
    out[n++] = {&S, &FormatX1R5G5B5, ConvertRowFast<S, FormatX1R5G5B5>};
    out[n++] = {&S, &FormatR5G6B5, ConvertRowFast<S, FormatR5G6B5>};
    out[n++] = {&S, &FormatA4R4G4B4, ConvertRowFast<S, FormatA4R4G4B4>};
    out[n++] = {&S, &FormatA1R5G5B5, ConvertRowFast<S, FormatA1R5G5B5>};
    out[n++] = {&S, &FormatRGB24, ConvertRowFast<S, FormatRGB24>};
    out[n++] = {&S, &FormatBGR24, ConvertRowFast<S, FormatBGR24>};
    out[n++] = {&S, &FormatA8R8G8B8, ConvertRowFast<S, FormatA8R8G8B8>};
    out[n++] = {&S, &FormatX8R8G8B8, ConvertRowFast<S, FormatX8R8G8B8>};
}

constexpr int kTableFormats = 8;

struct FastTable {
    FastEntry entries[kTableFormats * kTableFormats];
    int count = 0;
    constexpr FastTable() : entries{} {
        AddRowsFrom<FormatX1R5G5B5>(entries, count);
        AddRowsFrom<FormatR5G6B5>(entries, count);
        AddRowsFrom<FormatA4R4G4B4>(entries, count);
        AddRowsFrom<FormatA1R5G5B5>(entries, count);
        AddRowsFrom<FormatRGB24>(entries, count);
        AddRowsFrom<FormatBGR24>(entries, count);
        AddRowsFrom<FormatA8R8G8B8>(entries, count);
        AddRowsFrom<FormatX8R8G8B8>(entries, count);
    }
};

constexpr FastTable kFastRows;

}  // namespace

// scratch must have room for n 32-bit pixels.
void ConvertRowGeneral(const PixelFormat& srcFormat, const uint8_t* src, const PixelFormat& dstFormat,
                       uint8_t* dst, uint32_t n, uint32_t* scratch) {
    UnpackRow(srcFormat, src, scratch, n);
    PackRow(dstFormat, scratch, dst, n);
}

ConvertRowFunction FindFastRowConverter(const PixelFormat& srcFormat, const PixelFormat& dstFormat) {
    // The table does contain same-format pairs, but they are never handed out; a null result tells
    // the caller to choose another road.
    if (srcFormat == dstFormat) return nullptr;
    for (int i = 0; i < kFastRows.count; ++i) {
        const FastEntry& e = kFastRows.entries[i];
        // Formats are compared by value, so a caller's own copy of a format matches too.
        if (*e.src == srcFormat && *e.dst == dstFormat) return e.convert;
    }
    return nullptr;
}
