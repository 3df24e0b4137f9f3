#include "files/path.h"
#include "platform/base/text_case.h"

#include <cstring>

namespace {

// The length of an acceptable path, or -1 (and an empty destination) for a refused one.
// The destination may be the path itself, so it is only cleared on refusal.
int CheckedLength(char* destination, const char* path) {
    const size_t length = path ? strnlen(path, kMaxPath) : kMaxPath;
    if (!destination || length >= kMaxPath) {
        if (destination) destination[0] = '\0';
        return -1;
    }
    return static_cast<int>(length);
}

// Copies path[begin, end) into destination, which holds kMaxPath bytes (and may be path).
int CopyRange(char* destination, const char* path, int begin, int end) {
    const size_t count = static_cast<size_t>(end - begin);
    memmove(destination, path + begin, count);
    destination[count] = '\0';
    return 0;
}

// Index just after the last separator: where the file name starts.
int FileNameStart(const char* path, int length) {
    for (int i = length; i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) return i;
    }
    return 0;
}

// Index of the last '.' at or after begin, or -1.
int LastDot(const char* path, int begin, int length) {
    for (int i = length - 1; i >= begin; --i) {
        if (path[i] == '.') return i;
    }
    return -1;
}

}  // namespace

int NormalizePath(char* destination, const char* path) {
    const int length = CheckedLength(destination, path);
    if (length < 0) return -1;
    size_t out = 0;
    for (int i = 0; i < length; ++i) {
        if (IsPathSeparator(path[i])) {
            if (out > 0 && destination[out - 1] == '/') continue;
            destination[out++] = '/';
        } else {
            destination[out++] = LowerAscii(path[i]);
        }
    }
    destination[out] = '\0';
    return 0;
}

int PathDirectory(char* destination, const char* path) {
    const int length = CheckedLength(destination, path);
    if (length < 0) return -1;
    return CopyRange(destination, path, 0, FileNameStart(path, length));
}

int PathFileName(char* destination, const char* path) {
    const int length = CheckedLength(destination, path);
    if (length < 0) return -1;
    return CopyRange(destination, path, FileNameStart(path, length), length);
}

int PathBaseName(char* destination, const char* path) {
    const int length = CheckedLength(destination, path);
    if (length < 0) return -1;
    const int start = FileNameStart(path, length);
    const int dot = LastDot(path, start, length);
    return CopyRange(destination, path, start, dot < 0 ? length : dot);
}

int PathStripExtension(char* destination, const char* path) {
    const int length = CheckedLength(destination, path);
    if (length < 0) return -1;
    const int dot = LastDot(path, 0, length);
    return CopyRange(destination, path, 0, dot < 0 ? length : dot);
}

int PathExtension(char* destination, const char* path) {
    const int length = CheckedLength(destination, path);
    if (length < 0) return -1;
    const int dot = LastDot(path, FileNameStart(path, length), length);
    return CopyRange(destination, path, dot < 0 ? length : dot + 1, length);
}
