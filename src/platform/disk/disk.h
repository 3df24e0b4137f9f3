#pragma once
// The few host disk services that the C and C++ runtimes do not give portably: what a path
// names, the names in a directory, a file's modification time, making a directory, where a
// path really leads and opening a file without following a link.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class DiskEntryKind : uint8_t { Missing, File, Directory, Other, Link };

// What the path names, following symbolic links (never Link).
DiskEntryKind GetDiskEntryKind(const char* path);

// What the path itself is: a symbolic link is Link, whatever it points at or if it dangles.
DiskEntryKind GetDiskLinkKind(const char* path);

// The absolute path of an existing entry with every '.', '..' and symbolic link resolved.
// False when the path leads nowhere.
bool ResolveDiskRealPath(const char* path, std::string* real);

// Opens a regular file as fopen does with mode ("rb", "wb", "ab", with or without '+'),
// except that a symbolic link as the last component is refused, and so is anything that is
// not a regular file (a directory, or a pipe that would block the open). Null when refused.
FILE* OpenDiskFileNoFollow(const char* path, const char* mode);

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
// Removes an empty directory.
bool RemoveDiskDirectory(const char* path);
// Makes a new, empty directory of a name no one holds, from the template's leading part
// ("/tmp/tessaly-render-"), and gives its path.
bool MakeTemporaryDiskDirectory(const char* prefix, std::string* made);

// The process's current directory, which relative paths are found from.
bool EnterDiskDirectory(const char* path);
// The path as an absolute one, relative ones taken from the current directory (nothing is
// resolved: the path need not exist).
std::string AbsoluteDiskPath(const std::string& path);
