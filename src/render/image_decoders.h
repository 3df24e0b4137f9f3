#pragma once
// The picture file decoders behind Image::Load. Each reads from the stream's current position
// and creates the image itself; the caller closes the stream and, on failure, releases the
// image (a decoder may leave it created).

#include <cstdint>

#include "files/stream.h"
#include "render/image.h"

// Larger pictures than these are refused from their header, before anything is allocated:
// no side over 16384 and no more than 64 megapixels in all (8192 x 8192), far above any
// texture the engine can use, so that a header cannot ask for gigabytes.
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = uint64_t{64} * 1024 * 1024;

// What the JPEG library may allocate for one picture: a progressive picture keeps every
// coefficient of the picture (two bytes each), which for 4:2:0 pictures at the pixel budget
// is 192 MB. A picture that needs more is refused.
inline constexpr long kMaxJpegMemory = 256L * 1024 * 1024;

inline bool IsSensibleImageSize(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Bytes from the stream's position to its end (the position is kept), or -1 when unknown.
// Uncompressed pixel data longer than this is refused before the picture is allocated.
int64_t BytesLeft(Stream& stream);

// Uncompressed (type 2) and run-length (type 10) true-colour Targa, 24 or 32 bits.
int DecodeTga(Stream& stream, Image& image);
// Uncompressed bottom-up Windows bitmaps of 8 (palette) or 24 bits.
int DecodeBmp(Stream& stream, Image& image);
// Three-component JPEG, decoded to FormatRGB24.
int DecodeJpeg(Stream& stream, Image& image);
