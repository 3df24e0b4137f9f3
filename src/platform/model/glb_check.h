#pragma once
// The container of a binary glTF file checked before the import library reads it: the library
// trusts the lengths in it and allocates what a chunk header claims, so a few hundred bytes
// could ask for gigabytes. Survives any bytes; reads only the headers.

#include <cstdint>
#include <istream>
#include <string>

// The four bytes a binary glTF file starts with.
inline constexpr char kGlbMagic[4] = {'g', 'l', 'T', 'F'};

// 0 when the file does not start as a binary glTF or its lengths all lie within its
// fileSize bytes; -1 with a one-line reason otherwise.
int CheckGlbLayout(std::istream& in, uint64_t fileSize, std::string* why);
