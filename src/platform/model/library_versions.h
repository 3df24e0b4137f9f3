#pragma once
// The version of the model reader behind 'tessaly scene import', for 'tessaly --version'.

#include <string>
#include <vector>

// Appends one "NAME VERSION" line per library.
void AppendModelLibraryVersions(std::vector<std::string>* lines);
