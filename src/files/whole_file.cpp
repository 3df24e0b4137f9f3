#include "files/whole_file.h"

#include <climits>

#include "files/file_system.h"
#include "platform/base/error_box.h"
#include "platform/base/try_allocate.h"

namespace {

// Positions are 32-bit: a stream that seeks to its end but cannot tell where that is, is
// longer than any cap.
constexpr int64_t kBeyondPositions = int64_t{INT32_MAX} + 1;

// The size of the stream, left at its start; -1 when it cannot be told.
int64_t StreamSize(Stream* stream) {
    if (stream->Seek(0, kSeekEnd) != 0) return -1;
    const int32_t size = stream->Tell();
    if (size < 0) return kBeyondPositions;
    if (stream->Seek(0, kSeekStart) != 0) return -1;
    return size;
}

}  // namespace

WholeFileStatus ReadWholeStream(Stream* stream, ReadLimit limit, const char* name, WholeFile* file) {
    file->bytes.reset();
    file->size = 0;
    if (!stream) return WholeFileStatus::Missing;
    const int64_t size = StreamSize(stream);
    if (size < 0) return WholeFileStatus::Unreadable;
    if (static_cast<uint64_t>(size) > limit.bytes) {
        if (name) {
            ErrorBox("%s is too large for a %s: %lld bytes, at most %zu MB", name, limit.what,
                     static_cast<long long>(size), limit.bytes / kMegabyte);
        }
        return WholeFileStatus::TooLarge;
    }
    const size_t length = static_cast<size_t>(size);
    std::unique_ptr<uint8_t[]> bytes = TryAllocate<uint8_t>(length + 1);
    if (!bytes) {
        if (name) ErrorBox("Not enough memory to read %s (%zu bytes)", name, length);
        return WholeFileStatus::NoMemory;
    }
    if (length > 0 && stream->Read(bytes.get(), length, 1) != 1) return WholeFileStatus::Unreadable;
    bytes[length] = 0;
    file->bytes = std::move(bytes);
    file->size = length;
    return WholeFileStatus::Read;
}

WholeFileStatus ReadWholeFile(const char* path, ReadLimit limit, WholeFile* file) {
    file->bytes.reset();
    file->size = 0;
    Stream* stream = nullptr;
    // Finding the file allocates a little (its resolved name, the stream itself).
    try {
        stream = FileSystem::Open(path, "rb");
    } catch (const std::bad_alloc&) {
        ErrorBox("Not enough memory to open %s", path);
        return WholeFileStatus::NoMemory;
    }
    if (!stream) return WholeFileStatus::Missing;
    const WholeFileStatus status = ReadWholeStream(stream, limit, path, file);
    FileSystem::Close(stream);
    return status;
}
