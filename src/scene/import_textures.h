#pragma once
// Texture files of an imported model made into files the engine reads: JPEG, Targa and
// bitmap files that the engine's decoders accept, that hold nothing past their picture and
// whose sides are powers of two are copied as they are; PNG files, embedded raw pictures and
// other pictures become 32-bit Targa files (resampled to the nearest powers of two); anything
// else is refused with the reason. Only decoded pictures are ever written.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/model/model.h"

namespace SceneImport {

// 0 with the file's bytes and its extension ("jpg", "tga" or "bmp"), or -1 and why not.
int ConvertTexture(const ModelTexture& texture, std::vector<uint8_t>* bytes, std::string* extension,
                   std::string* why);

// An uncompressed 32-bit Targa of blue, green, red, alpha bytes, top row first.
std::vector<uint8_t> TgaFromBgra(const uint8_t* bgra, uint32_t width, uint32_t height);

}  // namespace SceneImport
