#pragma once
// The picture file decoders behind Image::Load. Each reads from the stream's current position
// and creates the image itself; the caller closes the stream and, on failure, releases the
// image (a decoder may leave it created).

#include <cstdint>

#include "files/stream.h"
#include "render/image.h"

// Larger pictures than this on either side are refused before anything is allocated.
inline constexpr uint32_t kMaxImageSide = 16384;

inline bool IsSensibleImageSize(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// Uncompressed (type 2) and run-length (type 10) true-colour Targa, 24 or 32 bits.
int DecodeTga(Stream& stream, Image& image);
// Uncompressed bottom-up Windows bitmaps of 8 (palette) or 24 bits.
int DecodeBmp(Stream& stream, Image& image);
// Three-component JPEG, decoded to FormatRGB24.
int DecodeJpeg(Stream& stream, Image& image);
