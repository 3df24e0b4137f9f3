#include "files/memory_stream.h"

#include <climits>
#include <cstring>
#include <new>

int MemoryStream::Open(const char*, const char* mode) {
    if (!mode) return -1;
    if (strchr(mode, 'w')) bytes_.clear();
    position_ = 0;
    return 0;
}

int MemoryStream::Close() {
    position_ = 0;
    return 0;
}

int MemoryStream::Read(void* buffer, size_t size, size_t count) {
    if (!buffer || size == 0 || count == 0 || position_ >= bytes_.size()) return 0;
    const size_t available = (bytes_.size() - position_) / size;
    size_t items = count < available ? count : available;
    if (items > INT_MAX) items = INT_MAX;
    if (items == 0) return 0;
    memcpy(buffer, bytes_.data() + position_, items * size);
    position_ += items * size;
    return static_cast<int>(items);
}

int MemoryStream::Write(const void* buffer, size_t size, size_t count) {
    if (!buffer || size == 0 || count == 0) return 0;
    const size_t room = position_ < kMaxSize ? (kMaxSize - position_) / size : 0;
    size_t items = count < room ? count : room;
    if (items > INT_MAX) items = INT_MAX;
    if (items == 0) return 0;
    const size_t end = position_ + items * size;
    if (end > bytes_.size()) {
        try {
            bytes_.resize(end);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    memcpy(bytes_.data() + position_, buffer, items * size);
    position_ = end;
    return static_cast<int>(items);
}

int32_t MemoryStream::Tell() { return static_cast<int32_t>(position_); }

int MemoryStream::Seek(int32_t offset, int origin) {
    int64_t base;
    switch (origin) {
        case kSeekStart: base = 0; break;
        case kSeekCurrent: base = static_cast<int64_t>(position_); break;
        case kSeekEnd: base = static_cast<int64_t>(bytes_.size()); break;
        default: return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(kMaxSize)) return -1;
    // Like a file, a position past the end is allowed; a later write fills the gap with zeros.
    position_ = static_cast<size_t>(target);
    return 0;
}

int MemoryStream::Print(const char* text) {
    if (!text) return -1;
    const size_t length = strlen(text);
    if (length == 0) return 0;
    return Write(text, length, 1) == 1 ? 0 : -1;
}

int MemoryStream::Flush() { return 0; }

char* MemoryStream::Gets(char* buffer, int size) {
    if (!buffer || size <= 0 || position_ >= bytes_.size()) return nullptr;
    int n = 0;
    while (n < size - 1 && position_ < bytes_.size()) {
        const char c = static_cast<char>(bytes_[position_++]);
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return buffer;
}
