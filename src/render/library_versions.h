#pragma once
// The versions of the picture libraries, for 'tessaly --version'.

#include <string>
#include <vector>

// Appends one "NAME VERSION" line per library.
void AppendImageLibraryVersions(std::vector<std::string>* lines);
