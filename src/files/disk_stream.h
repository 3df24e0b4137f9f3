#pragma once
// A stream over a standard runtime file on the disk.

#include <cstdio>

#include "files/stream.h"

class DiskStream : public Stream {
public:
    DiskStream() = default;
    DiskStream(const DiskStream&) = delete;
    DiskStream& operator=(const DiskStream&) = delete;
    ~DiskStream() override;

    int Open(const char* path, const char* mode) override;
    int Close() override;
    int Read(void* buffer, size_t size, size_t count) override;
    int Write(const void* buffer, size_t size, size_t count) override;
    int32_t Tell() override;
    int Seek(int32_t offset, int origin) override;
    int Print(const char* text) override;
    int Flush() override;
    // Keeps the line feed; returns a last line that has none.
    char* Gets(char* buffer, int size) override;

private:
    FILE* file = nullptr;
};
