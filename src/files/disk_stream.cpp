/*
 * Wraps one C runtime file handle behind the Stream interface: Open acquires it, Close gives it
 * up, and the other calls test for a null handle first, so a stream that is not open returns a
 * failure value or zero.
 */
#include "files/disk_stream.h"

#include <climits>

#include "platform/disk/disk.h"

DiskStream::~DiskStream() {
    Close();
}

int DiskStream::Open(const char* path, const char* mode) {
    // Reopening drops the former file first, since overwriting the handle would leak it.
    Close();
    if (!path || !mode) return -1;
    // A regular file only (the C runtime of Linux opens directories, and a pipe would hang
    // the open), and never through a link as its last component.
    file = OpenDiskFileNoFollow(path, mode);
    return file ? 0 : -1;
}

int DiskStream::Close() {
    if (!file) return -1;
    const int result = fclose(file);
    // fclose ends the handle even when it reports an error, so it is cleared either way and a
    // second Close gives -1.
    file = nullptr;
    return result;
}

int DiskStream::Read(void* buffer, size_t size, size_t count) {
    if (!file || !buffer) return 0;
    const size_t items = fread(buffer, size, count, file);
    // Whole items are counted, not bytes: 10 bytes left, read with size 4, give 2.
    return items > INT_MAX ? INT_MAX : static_cast<int>(items);
}

int DiskStream::Write(const void* buffer, size_t size, size_t count) {
    if (!file || !buffer) return 0;
    const size_t items = fwrite(buffer, size, count, file);
    return items > INT_MAX ? INT_MAX : static_cast<int>(items);
}

int32_t DiskStream::Tell() {
    if (!file) return -1;
    const long position = ftell(file);
    // The position must fit 32 bits: 2147483648 gives -1.
    return (position < 0 || position > INT32_MAX) ? -1 : static_cast<int32_t>(position);
}

int DiskStream::Seek(int32_t offset, int origin) {
    if (!file) return -1;
    int whence;
    switch (origin) {
        case kSeekStart: whence = SEEK_SET; break;
        case kSeekCurrent: whence = SEEK_CUR; break;
        case kSeekEnd: whence = SEEK_END; break;
        default: return -1;
    }
    return fseek(file, offset, whence) == 0 ? 0 : -1;
}

int DiskStream::Print(const char* text) {
    if (!file || !text) return -1;
    return fputs(text, file) < 0 ? -1 : 0;
}

int DiskStream::Flush() {
    if (!file) return -1;
    return fflush(file);
}

char* DiskStream::Gets(char* buffer, int size) {
    if (!file || !buffer || size <= 0) return nullptr;
    return fgets(buffer, size, file);
}
