/*
 * Asks assimp itself for its version at run time and appends it as one line.
 */
#include "platform/model/library_versions.h"

#include <assimp/version.h>

#include <cstdio>

void AppendModelLibraryVersions(std::vector<std::string>* lines) {
    char text[96];
    snprintf(text, sizeof(text), "assimp %u.%u.%u", aiGetVersionMajor(), aiGetVersionMinor(), aiGetVersionPatch());
    lines->push_back(text);
}
