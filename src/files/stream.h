#pragma once
// A byte stream over a disk file or a package member. Streams are made and deleted only by
// the FileSystem, which decides where a path is found; everyone else just reads.

#include <cstddef>
#include <cstdint>

// Seek origins.
constexpr int kSeekStart = 0;
constexpr int kSeekCurrent = 1;
constexpr int kSeekEnd = 2;

class Stream {
public:
    // 0 success, -1 failure.
    virtual int Open(const char* path, const char* mode) = 0;
    virtual int Close() = 0;
    // Number of whole items read.
    virtual int Read(void* buffer, size_t size, size_t count) = 0;
    // Number of items written, -1 when the stream cannot be written.
    virtual int Write(const void* buffer, size_t size, size_t count) = 0;
    // Position in bytes, -1 when it is unknown.
    virtual int32_t Tell() = 0;
    // 0 success, -1 failure.
    virtual int Seek(int32_t offset, int origin) = 0;
    // Writes the text unchanged.
    virtual int Print(const char* text) = 0;
    virtual int Flush() = 0;
    // One line into buffer (at most size - 1 characters and a terminating zero); null at the end.
    virtual char* Gets(char* buffer, int size) = 0;

    // Declared last so that the nine operations keep their slots.
    virtual ~Stream() = default;
};
