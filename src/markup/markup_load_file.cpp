#include <cstdlib>

#include "files/file_system.h"
#include "markup/markup.h"

int MarkupDocument::LoadFile(const char* path) { return LoadFile(path, nullptr); }

int MarkupDocument::LoadFile(const char* path, MarkupTagFilter filter) {
    Stream* stream = FileSystem::Open(path, "rb");
    if (!stream) {
        Fail(MarkupFailure::NotOpened, "the file cannot be opened");
        return -1;
    }
    int32_t size = -1;
    if (FileSystem::Seek(stream, 0, kSeekEnd) == 0) size = FileSystem::Tell(stream);
    char* text = size >= 0 && FileSystem::Seek(stream, 0, kSeekStart) == 0
                     ? static_cast<char*>(malloc(static_cast<size_t>(size) + 1))
                     : nullptr;
    const bool read = text && (size == 0 || FileSystem::Read(text, static_cast<size_t>(size), 1, stream) == 1);
    FileSystem::Close(stream);
    int result = -1;
    if (read) {
        text[size] = '\0';
        result = Parse(text, filter);
    } else {
        Fail(MarkupFailure::NotRead, size >= 0 && !text ? "no memory for the file" : "the file cannot be read");
    }
    free(text);
    return result;
}
