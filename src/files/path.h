#pragma once
// Path helpers. Every path buffer holds kMaxPath bytes, so a path has at most kMaxPath - 1
// characters; longer paths are refused (-1, empty result), never cut or overrun.

#include <cstddef>

constexpr size_t kMaxPath = 256;

// Lower case, every run of '/' or '\\' becomes one '/'.
int NormalizePath(char* destination, const char* path);

// Everything up to and including the last '/' or '\\'; "" when there is none.
int PathDirectory(char* destination, const char* path);

// Everything after the last '/' or '\\'; the whole path when there is none.
int PathFileName(char* destination, const char* path);

// The file name up to its last '.'; the whole file name when it has no '.'.
int PathBaseName(char* destination, const char* path);

// Everything before the last '.' anywhere in the path; the whole path when there is no '.'.
int PathStripExtension(char* destination, const char* path);

// The text after the last '.' of the file name; "" when the file name has no '.'.
int PathExtension(char* destination, const char* path);

// True for the characters that separate path components.
inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

