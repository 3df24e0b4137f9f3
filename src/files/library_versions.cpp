#include "files/library_versions.h"

#include <zlib.h>

#include <cstdio>

void AppendFileLibraryVersions(std::vector<std::string>* lines) {
    char text[96];
    snprintf(text, sizeof(text), "zlib %s", zlibVersion());
    lines->push_back(text);
    // minizip has no version call: the version is the one pkg-config gave the build.
    snprintf(text, sizeof(text), "minizip %s", TESSALY_MINIZIP_VERSION);
    lines->push_back(text);
}
