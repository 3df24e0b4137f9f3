#pragma once
// A whole file as the engine reads it, through the FileSystem (disk first, then packages).

#include <string>

#include "files/file_system.h"

// The file's bytes, or "<absent>" when the FileSystem does not open it.
inline std::string ReadThroughFileSystem(const char* path) {
    Stream* stream = FileSystem::Open(path, "rb");
    if (!stream) return "<absent>";
    std::string bytes;
    char chunk[256];
    int n;
    while ((n = FileSystem::Read(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, static_cast<size_t>(n));
    FileSystem::Close(stream);
    return bytes;
}
