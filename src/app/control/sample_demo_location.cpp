#include "app/control/sample_demo_location.h"

#include "platform/base/executable_path.h"
#include "platform/disk/disk.h"

std::string BundledSampleDemoDirectory() {
    // Looked up from the program's own folder, so that an installed tree works wherever it
    // was unpacked (a package extracted into a scratch root included).
    std::string executable;
    if (GetExecutablePath(&executable)) {
        const size_t slash = executable.rfind('/');
        if (slash != std::string::npos) {
            const std::string installed = executable.substr(0, slash + 1) + TESSALY_INSTALLED_SAMPLE_DEMO;
            if (GetDiskEntryKind(installed.c_str()) == DiskEntryKind::Directory) return installed;
        }
    }
    return TESSALY_SAMPLE_DEMO_DIR;
}
