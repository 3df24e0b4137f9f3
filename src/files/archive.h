#pragma once
// A package format: a read-only collection of members found by normalised path.

#include <cstdint>

class Stream;

class Archive {
public:
    virtual ~Archive() = default;
    // 0 success, -1 failure.
    virtual int Open(const char* path) = 0;
    virtual int Close() = 0;
    // A new stream over the member, or null when it is absent or cannot be opened.
    virtual Stream* OpenMember(const char* path, const char* mode) = 0;
    // Starts listing the members under a directory that match a pattern: a cursor, or -1.
    virtual int32_t FindFirst(const char* directory, const char* pattern) = 0;
    // 1 with the next match's path in path (kMaxPath bytes), 0 when there is none.
    virtual int FindNext(char* path) = 0;
    virtual int FindClose() = 0;
};
