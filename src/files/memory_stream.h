#pragma once
// A stream over bytes in memory: read from a copy of given bytes, or written into a growing
// block that can be read back after a rewind. Lets a file be built and read without the disk.

#include <cstdint>
#include <vector>

#include "files/stream.h"

class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    // A stream positioned at the start of a copy of the bytes.
    MemoryStream(const void* data, size_t size);

    // Starts over: an empty block for a mode with 'w', otherwise the bytes held are kept and the
    // position goes back to 0. The path is not looked at.
    int Open(const char* path, const char* mode) override;
    int Close() override;
    int Read(void* buffer, size_t size, size_t count) override;
    int Write(const void* buffer, size_t size, size_t count) override;
    int32_t Tell() override;
    int Seek(int32_t offset, int origin) override;
    int Print(const char* text) override;
    int Flush() override;
    // Keeps the line feed, like a disk stream.
    char* Gets(char* buffer, int size) override;

    const std::vector<uint8_t>& Bytes() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
};
