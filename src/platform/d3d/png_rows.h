#pragma once
// Writes packed 8-bit rows as a PNG file: the one libpng write sequence, for the headless
// presenter's captures and the engine's own pictures.

#include <cstdint>
#include <cstdio>

namespace D3DOutput {

// height rows of width pixels, three bytes (red, green, blue) or with alpha four, one row after
// another without padding. 0, or -1 when libpng fails or the file takes fewer bytes.
int WritePngRows(FILE* file, uint32_t width, uint32_t height, bool alpha, const uint8_t* bytes);

}  // namespace D3DOutput
