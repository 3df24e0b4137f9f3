/*
 * Reads a markup file whole and hands its text to ParseOrThrow. A failed read and a parse that
 * runs out of memory both end in a recorded failure and -1.
 */
#include <new>

#include "files/whole_file.h"
#include "markup/markup.h"
#include "platform/base/error_box.h"

int MarkupDocument::LoadFile(const char* path) { return LoadFile(path, nullptr); }

int MarkupDocument::LoadFile(const char* path, MarkupTagFilter filter) {
    WholeFile file;
    switch (ReadWholeFile(path, kMarkupReadLimit, &file)) {
        case WholeFileStatus::Read:
            break;
        case WholeFileStatus::Missing:
            Fail(MarkupFailure::NotOpened, "the file cannot be opened");
            return -1;
        // The reader shows its own message for this case and for NoMemory, so here the failure is
        // only recorded.
        case WholeFileStatus::TooLarge:
            Fail(MarkupFailure::NotRead, "the file is larger than a markup file may be");
            return -1;
        case WholeFileStatus::NoMemory:
            Fail(MarkupFailure::NotRead, "no memory for the file");
            return -1;
        case WholeFileStatus::Unreadable:
            Fail(MarkupFailure::NotRead, "the file cannot be read");
            return -1;
    }
    // Only bad_alloc is caught; anything else thrown passes on to the caller.
    try {
        return ParseOrThrow(file.Text(), filter);
    } catch (const std::bad_alloc&) {
        // The caller's own message would blame the file; this one says what happened.
        ErrorBox("Not enough memory to read %s (%zu bytes)", path, file.size);
        Fail(MarkupFailure::Rejected, "out of memory");
        return -1;
    }
}
