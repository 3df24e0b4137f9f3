#pragma once
// A stream over bytes held in memory, read and written like a file: for data that is built
// and read back in one go when the disk cannot take it. Owned by whoever makes it; it is
// never handed to FileSystem::Close.

#include <cstdint>
#include <vector>

#include "files/stream.h"

class MemoryStream final : public Stream {
public:
    // A stream grows up to this many bytes, the reach of a 32-bit position.
    static constexpr size_t kMaxSize = INT32_MAX;

    // A mode with 'w' empties the stream; every open starts at position 0. The path is unused.
    int Open(const char* path, const char* mode) override;
    int Close() override;
    int Read(void* buffer, size_t size, size_t count) override;
    // Writes at the position, growing the stream; items that would pass kMaxSize are not written.
    int Write(const void* buffer, size_t size, size_t count) override;
    int32_t Tell() override;
    int Seek(int32_t offset, int origin) override;
    int Print(const char* text) override;
    int Flush() override;
    char* Gets(char* buffer, int size) override;

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};
