/*
 * Copies a rectangle of pixels between two images of equal format, clipping it in 64-bit
 * arithmetic against both images so that only the part lying inside each is touched.
 */
#include <algorithm>
#include <cstring>

#include "render/image.h"

namespace {

// A negative origin on either side moves both origins forward and shortens the run.
void ClipOrigin(int64_t& srcOrigin, int64_t& dstOrigin, int64_t& length) {
    // With source -3, destination 2 and length 10 the shift is 3, giving 0, 5 and 7.
    const int64_t shift = std::max<int64_t>({0, -srcOrigin, -dstOrigin});
    srcOrigin += shift;
    dstOrigin += shift;
    length -= shift;
}

}  // namespace

int Image::CopyRect(const Image& src, int srcX, int srcY, int width, int height, int dstX, int dstY) {
    if (!(src.Format() == Format())) return -1;
    int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, w = width, h = height;
    ClipOrigin(sx, dx, w);
    ClipOrigin(sy, dy, h);
    w = std::min({w, static_cast<int64_t>(src.Width()) - sx, static_cast<int64_t>(Width()) - dx});
    h = std::min({h, static_cast<int64_t>(src.Height()) - sy, static_cast<int64_t>(Height()) - dy});
    // A rectangle wholly outside either image is a success that copies nothing.
    if (w <= 0 || h <= 0) return 0;
    const size_t rowBytes = static_cast<size_t>(w) * Format().BytesPerPixel();
    for (int64_t row = 0; row < h; ++row) {
        memmove(PixelAddress(static_cast<uint32_t>(dx), static_cast<uint32_t>(dy + row)),
               src.PixelAddress(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy + row)), rowBytes);
    }
    return 0;
}
