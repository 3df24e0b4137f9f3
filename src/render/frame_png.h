#pragma once
// Writes rendered frames as 8-bit RGB PNGs with settings chosen for speed: offline rendering
// writes thousands of them, and the default settings spend most of the run compressing.

#include <cstdint>

// pixels: `height` rows of `width` ARGB words (alpha is dropped). The decoded pixels are the
// same whatever the settings; only the file size and the time differ. 0, or -1 when the file
// cannot be written (a partial file is removed).
int WriteFramePng(const uint32_t* pixels, int32_t width, int32_t height, const char* path);
