#pragma once
// Decodes a PNG held in memory into blue, green, red, alpha bytes, top row first: for tools
// that turn pictures the engine cannot read into ones it can (the scene import's textures).

#include <cstddef>
#include <cstdint>
#include <vector>

// 0 with the picture, or -1 for bytes that are not a PNG, or a picture beyond the size limits of
// the image decoders or of more than maxPixels pixels (refused from its header).
int DecodePngBgra(const uint8_t* data, size_t size, uint64_t maxPixels, std::vector<uint8_t>* bgra, uint32_t* width,
                  uint32_t* height);
