#include "files/package_stream.h"

#include <climits>
#include <cstdint>

namespace {

constexpr char kCarriageReturn = 13;

// unzReadCurrentFile takes an unsigned count and answers an int.
constexpr size_t kMaxReadChunk = size_t{1} << 30;

// Seeking decompresses into this much scratch memory at a time.
constexpr unsigned kSeekScratchSize = 64 * 1024;

}  // namespace

PackageStream::PackageStream(unzFile reader) : reader(reader) {}

PackageStream::~PackageStream() {
    Close();
}

int PackageStream::Open(const char* /*path*/, const char* /*mode*/) {
    if (!reader) return -1;
    unz_file_info info;
    if (unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return -1;
    if (unzOpenCurrentFile(reader) != UNZ_OK) return -1;
    memberOpen = true;
    size = static_cast<int64_t>(info.uncompressed_size);
    position = 0;
    pastData = false;
    return 0;
}

int PackageStream::Close() {
    if (!reader) return 0;
    if (memberOpen) unzCloseCurrentFile(reader);
    memberOpen = false;
    unzClose(reader);
    // Null marks the stream as closed, so the destructor's Close does nothing after an explicit
    // one.
    reader = nullptr;
    return 0;
}

int PackageStream::Read(void* buffer, size_t itemSize, size_t count) {
    if (!memberOpen || pastData || !buffer || itemSize == 0 || count == 0) return 0;
    const size_t wanted = count > SIZE_MAX / itemSize ? SIZE_MAX : itemSize * count;
    size_t total = 0;
    while (total < wanted) {
        const size_t chunk = wanted - total < kMaxReadChunk ? wanted - total : kMaxReadChunk;
        const int n = unzReadCurrentFile(reader, static_cast<char*>(buffer) + total, static_cast<unsigned>(chunk));
        if (n < 0) {
            if (total == 0) return 0;
            break;
        }
        total += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < chunk) break;
    }
    position += static_cast<int64_t>(total);
    // The checksum can be checked once the member is read to its end: a damaged one gives nothing.
    if (total > 0 && position >= size && !PassesChecksum()) return 0;
    const size_t items = total / itemSize;
    return items > INT_MAX ? INT_MAX : static_cast<int>(items);
}

bool PackageStream::PassesChecksum() {
    const int closed = unzCloseCurrentFile(reader);
    memberOpen = unzOpenCurrentFile(reader) == UNZ_OK;
    pastData = true;
    return closed == UNZ_OK;
}

int PackageStream::Write(const void* /*buffer*/, size_t /*size*/, size_t /*count*/) {
    return -1;
}

int32_t PackageStream::Tell() {
    return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int PackageStream::Seek(int32_t offset, int origin) {
    if (!memberOpen) return -1;
    int64_t target = offset;
    if (origin == kSeekCurrent) target = position + offset;
    else if (origin == kSeekEnd) target = size + offset;
    if (target < 0) return -1;

    // The end is known from the member's declared size: asking for a file's size costs no
    // decompression, and a member claiming gigabytes can be refused before it is inflated.
    if (target >= size) {
        position = size;
        pastData = true;
        return 0;
    }
    pastData = false;

    // Closing reports a damaged member (wrong checksum) once it has been read through.
    const int closed = unzCloseCurrentFile(reader);
    memberOpen = false;
    if (closed != UNZ_OK || unzOpenCurrentFile(reader) != UNZ_OK) return -1;
    memberOpen = true;

    char scratch[kSeekScratchSize];
    int64_t consumed = 0;
    while (consumed < target) {
        const int64_t left = target - consumed;
        const unsigned chunk = left < kSeekScratchSize ? static_cast<unsigned>(left) : kSeekScratchSize;
        const int n = unzReadCurrentFile(reader, scratch, chunk);
        if (n < 0) {
            position = consumed;
            return -1;
        }
        consumed += n;
        if (static_cast<unsigned>(n) < chunk) break;
    }
    position = consumed;
    return 0;
}

int PackageStream::Print(const char* /*text*/) {
    return -1;
}

int PackageStream::Flush() {
    return 0;
}

char* PackageStream::Gets(char* buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0) return nullptr;
    int i = 0;
    char c = 0;
    bool finished = false;
    while (Read(&c, 1, 1) == 1) {
        // Only a carriage return ends a line; its line feed is consumed here, so "ab\r\ncd" gives
        // "ab" and the next call starts at 'c'.
        if (c == kCarriageReturn) {
            char lineFeed;
            Read(&lineFeed, 1, 1);
            finished = true;
            break;
        }
        if (i == bufferSize - 1) {
            finished = true;
            break;
        }
        buffer[i++] = c;
    }
    // Out of data: only a full buffer makes a line; a last line without a line end is lost.
    if (!finished && c != kCarriageReturn && i != bufferSize - 1) return nullptr;
    buffer[i] = '\0';
    return buffer;
}
