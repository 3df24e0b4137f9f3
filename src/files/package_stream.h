#pragma once
// A read-only stream over one member of a zip package, with a reader of its own.

#include <unzip.h>

#include "files/stream.h"

class PackageStream : public Stream {
public:
    // Takes ownership of a reader already positioned on the member.
    explicit PackageStream(unzFile reader);
    PackageStream(const PackageStream&) = delete;
    PackageStream& operator=(const PackageStream&) = delete;
    ~PackageStream() override;

    // Opens the member the reader stands on; path and mode are not looked at.
    int Open(const char* path, const char* mode) override;
    int Close() override;
    int Read(void* buffer, size_t size, size_t count) override;
    int Write(const void* buffer, size_t size, size_t count) override;
    int32_t Tell() override;
    // Restarts the member and reads forward to the target.
    int Seek(int32_t offset, int origin) override;
    int Print(const char* text) override;
    int Flush() override;
    // Strips the line end and loses a last line that has none.
    char* Gets(char* buffer, int size) override;

private:
    // Closes the member read to its end, which checks its checksum, and opens it again with
    // nothing more to read. False when the checksum is wrong.
    bool PassesChecksum();

    unzFile reader;
    int64_t position = 0;   // bytes of uncompressed data consumed
    int64_t size = 0;       // uncompressed size of the member
    bool memberOpen = false;
    // Set by a seek to the end or past it, which moves the position without reading: reads
    // give nothing until the next seek restarts the member.
    bool pastData = false;
};
