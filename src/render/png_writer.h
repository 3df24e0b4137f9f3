#pragma once
// Writes a picture as an 8-bit RGBA PNG, for tools that show authors what the engine decoded.

#include "render/image.h"

// Any format Convert accepts is written; the file is created at path exactly as given.
// 0 on success, -1 on failure (the partial file is removed).
int WritePng(const Image& image, const char* path);
