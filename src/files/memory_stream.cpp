/*
 * Implements the Stream interface over a growable byte vector, with one position shared by reading
 * and writing. Written data can be read back once Seek, Close or an Open without 'w' has moved the
 * position back, as closing keeps the bytes. The position may lie past the end: reads then give
 * nothing, and a write fills the gap with zeros.
 */
#include "files/memory_stream.h"

#include <climits>
#include <cstring>
#include <new>

MemoryStream::MemoryStream(const void* data, size_t size)
    : bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

int MemoryStream::Open(const char* path, const char* mode) {
    (void)path;
    if (!mode) return -1;
    if (strchr(mode, 'w')) bytes.clear();
    position = 0;
    return 0;
}

int MemoryStream::Close() {
    position = 0;
    return 0;
}

int MemoryStream::Read(void* buffer, size_t size, size_t count) {
    if (!buffer || size == 0 || position >= bytes.size()) return 0;
    // Only whole items are read: with 10 bytes left and a size of 4, two items are copied and the
    // position moves by 8.
    size_t items = (bytes.size() - position) / size;
    if (items > count) items = count;
    if (items > INT_MAX) items = INT_MAX;
    if (items == 0) return 0;
    memcpy(buffer, bytes.data() + position, items * size);
    position += items * size;
    return static_cast<int>(items);
}

int MemoryStream::Write(const void* buffer, size_t size, size_t count) {
    if (!buffer || size == 0 || count == 0) return 0;
    // Dividing first keeps both size * count and position + length from overflowing.
    if (count > INT_MAX || count > (SIZE_MAX - position) / size) return 0;
    const size_t length = size * count;
    if (position + length > bytes.size()) {
        try {
            bytes.resize(position + length);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    memcpy(bytes.data() + position, buffer, length);
    position += length;
    return static_cast<int>(count);
}

int32_t MemoryStream::Tell() {
    return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int MemoryStream::Seek(int32_t offset, int origin) {
    int64_t base;
    switch (origin) {
        case kSeekStart: base = 0; break;
        case kSeekCurrent: base = static_cast<int64_t>(position); break;
        case kSeekEnd: base = static_cast<int64_t>(bytes.size()); break;
        default: return -1;
    }
    const int64_t target = base + offset;
    // With 10 bytes held, -4 from the end gives 6 and +5 gives 15, which is allowed; -11 is
    // refused and leaves the position alone.
    if (target < 0) return -1;
    position = static_cast<size_t>(target);
    return 0;
}

int MemoryStream::Print(const char* text) {
    if (!text) return -1;
    const size_t length = strlen(text);
    // An empty text succeeds, because Write returns 0 and the length is 0 too.
    return Write(text, 1, length) == static_cast<int>(length) ? 0 : -1;
}

int MemoryStream::Flush() { return 0; }

char* MemoryStream::Gets(char* buffer, int size) {
    if (!buffer || size <= 0 || position >= bytes.size()) return nullptr;
    int n = 0;
    // One byte is kept for the terminator, so a size of 1 gives an empty string and reads nothing.
    while (n < size - 1 && position < bytes.size()) {
        const char c = static_cast<char>(bytes[position++]);
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return buffer;
}
