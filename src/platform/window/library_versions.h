#pragma once
// The versions of the libraries the window stand-in draws on, for 'tessaly --version'.

#include <string>
#include <vector>

// Appends one "NAME VERSION" line per library.
void AppendWindowLibraryVersions(std::vector<std::string>* lines);
