#include "render/library_versions.h"

#include <libdeflate.h>
#include <png.h>

#include <cstddef>
#include <cstdio>
// jpeglib.h leans on the standard definitions above.
#include <jpeglib.h>

#define TESSALY_STRINGIZE_VALUE(x) #x
#define TESSALY_STRINGIZE(x) TESSALY_STRINGIZE_VALUE(x)

void AppendImageLibraryVersions(std::vector<std::string>* lines) {
    char text[96];
    // libjpeg-turbo and libdeflate name their version only as a macro.
    snprintf(text, sizeof(text), "libjpeg-turbo %s", TESSALY_STRINGIZE(LIBJPEG_TURBO_VERSION));
    lines->push_back(text);
    snprintf(text, sizeof(text), "libpng %s", png_get_libpng_ver(nullptr));
    lines->push_back(text);
    snprintf(text, sizeof(text), "libdeflate %s", LIBDEFLATE_VERSION_STRING);
    lines->push_back(text);
}
