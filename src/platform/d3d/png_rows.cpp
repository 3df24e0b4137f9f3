/*
 * Writes packed 8-bit rows as one PNG through libpng, in the order it requires: header, rows from
 * the top, end. The file stays the caller's to close, after a failure too.
 */
#include "platform/d3d/png_rows.h"

#include <png.h>

#include <cstddef>

namespace D3DOutput {

// libpng reports errors by longjmp; nothing in this frame needs unwinding.
int WritePngRows(FILE* file, uint32_t width, uint32_t height, bool alpha, const uint8_t* bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    // An error in a libpng call below returns here with a nonzero value, so this branch releases
    // both structures.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    // Rows follow each other without padding: 5 pixels take 15 bytes, or 20 with alpha.
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(bytes + y * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace D3DOutput
