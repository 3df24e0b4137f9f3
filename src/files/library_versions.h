#pragma once
// The versions of the compression libraries behind streams and packages, for 'tessaly --version'.

#include <string>
#include <vector>

// Appends one "NAME VERSION" line per library.
void AppendFileLibraryVersions(std::vector<std::string>* lines);
