#pragma once
// Writes a zip package of a directory tree, as authors build their "data.dat".

#include <string>

// Every directory under directory gets an entry "name/", every file is deflated; member names
// are relative to directory, with '/' between components, in byte order within each
// directory. Returns 0, or -1 with a one-line reason in error (no partial package is left).
int CreatePackage(const char* directory, const char* zipPath, std::string* error);
