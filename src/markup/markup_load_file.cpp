#include <new>

#include "files/whole_file.h"
#include "markup/markup.h"
#include "platform/base/error_box.h"

int MarkupDocument::LoadFile(const char* path) { return LoadFile(path, nullptr); }

int MarkupDocument::LoadFile(const char* path, MarkupTagFilter filter) {
    WholeFile file;
    if (ReadWholeFile(path, kMarkupReadLimit, &file) != WholeFileStatus::Read) return -1;
    try {
        return ParseOrThrow(file.Text(), filter);
    } catch (const std::bad_alloc&) {
        // The caller's own message would blame the file; this one says what happened.
        ErrorBox("Not enough memory to read %s (%zu bytes)", path, file.size);
        return -1;
    }
}
