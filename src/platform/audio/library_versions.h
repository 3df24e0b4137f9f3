#pragma once
// The versions of the decoders behind the audio stand-in, for 'tessaly --version'.

#include <string>
#include <vector>

// Appends one "NAME VERSION" line per library.
void AppendAudioLibraryVersions(std::vector<std::string>* lines);
