#include "files/whole_file.h"
#include "markup/markup.h"

int MarkupDocument::LoadFile(const char* path) { return LoadFile(path, nullptr); }

int MarkupDocument::LoadFile(const char* path, MarkupTagFilter filter) {
    WholeFile file;
    if (ReadWholeFile(path, kMarkupReadLimit, &file) != WholeFileStatus::Read) return -1;
    return Parse(file.Text(), filter);
}
