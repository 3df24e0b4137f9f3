#include "platform/audio/library_versions.h"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>

#include <cstdio>

void AppendAudioLibraryVersions(std::vector<std::string>* lines) {
    char text[96];
    // This libmpg123 has no version call: the version is the one pkg-config gave the build.
    snprintf(text, sizeof(text), "mpg123 %s (API %d)", TESSALY_MPG123_VERSION, MPG123_API_VERSION);
    lines->push_back(text);
    const uint32_t openmpt = openmpt_get_library_version();
    snprintf(text, sizeof(text), "libopenmpt %u.%u.%u", static_cast<unsigned>(openmpt >> 24),
             static_cast<unsigned>((openmpt >> 16) & 0xFFu), static_cast<unsigned>(openmpt & 0xFFFFu));
    lines->push_back(text);
}
