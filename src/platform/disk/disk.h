#pragma once
// The few host disk services that the C and C++ runtimes do not give portably: what a path
// names, the names in a directory, a file's modification time and making a directory.

#include <cstdint>
#include <string>
#include <vector>

enum class DiskEntryKind : uint8_t { Missing, File, Directory, Other };

// What the path names, following symbolic links.
DiskEntryKind GetDiskEntryKind(const char* path);

// Appends the names in a directory to names, in the host's order, without "." and "..".
// False when the directory cannot be read.
bool ReadDiskDirectory(const char* path, std::vector<std::string>* names);

// True when both paths name the same existing file.
bool IsSameDiskFile(const char* a, const char* b);

struct DiskFileTime {
    int year;    // e.g. 2026
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;
    int minute;
    int second;
};

// The local time of the last modification.
bool GetDiskModifiedTime(const char* path, DiskFileTime* time);

// Makes one directory (its parent must exist). True when it was made or already is one.
bool MakeDiskDirectory(const char* path);
