/*
 * Decodes an in-memory PNG through libpng's simplified interface, header first and pixels second,
 * so that the size limits are tested before the output vector grows.
 */
#include "render/png_reader.h"

#include <png.h>

#include "render/image_decoders.h"

int DecodePngBgra(const uint8_t* data, size_t size, uint64_t maxPixels, std::vector<uint8_t>* bgra, uint32_t* width,
                  uint32_t* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return -1;
    // Widening one factor to 64 bits keeps the product from wrapping.
    if (!IsSensibleImageSize(image.width, image.height) || uint64_t{image.width} * image.height > maxPixels) {
        png_image_free(&image);
        return -1;
    }
    image.format = PNG_FORMAT_BGRA;
    bgra->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, bgra->data(), 0, nullptr)) {
        png_image_free(&image);
        bgra->clear();
        return -1;
    }
    *width = image.width;
    *height = image.height;
    return 0;
}
