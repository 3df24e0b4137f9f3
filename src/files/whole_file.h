#pragma once
// Reading a whole file into memory under a reader's cap (files/read_limits.h). The size is
// asked first and checked against the cap before anything is allocated, so a huge file, or a
// package member that claims to be huge, costs nothing; a member never gives more than the
// size it declares, so the block read is never outgrown.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/read_limits.h"

class Stream;

// The bytes of a file and one zero after them, so that a text can be parsed in place.
struct WholeFile {
    std::unique_ptr<uint8_t[]> bytes;  // size + 1 bytes
    size_t size = 0;

    char* Text() const { return reinterpret_cast<char*>(bytes.get()); }
};

enum class WholeFileStatus {
    Read,
    Missing,     // no such file
    Unreadable,  // its size cannot be told, or it gives fewer bytes than its size
    TooLarge,    // over the reader's cap
    NoMemory,
};

// Reads the stream from its start. With a name, a file over the cap or past the memory left
// is reported by ErrorBox naming it; the other failures are the caller's to report.
WholeFileStatus ReadWholeStream(Stream* stream, ReadLimit limit, const char* name, WholeFile* file);
// Opens the path through the FileSystem, reads it as above and closes it.
WholeFileStatus ReadWholeFile(const char* path, ReadLimit limit, WholeFile* file);
