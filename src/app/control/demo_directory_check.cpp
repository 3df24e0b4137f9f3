/*
 * Decides whether the current directory holds a demo: a package file is enough by itself,
 * otherwise the data directory is found first and its path, as spelled on disk, is where the
 * script is looked for.
 */
#include "app/control/demo_directory_check.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/text_case.h"
#include "platform/disk/disk.h"

namespace {

// The name in a directory that matches one in any case, or "".
std::string FindIgnoringCase(const std::string& directory, const char* name, DiskEntryKind kind) {
    std::vector<std::string> names;
    if (!ReadDiskDirectory(directory.c_str(), &names)) return "";
    for (const std::string& entry : names) {
        if (!EqualsIgnoringCase(entry, name)) continue;
        const std::string path = directory + "/" + entry;
        // The kind is tested inside the loop, so a directory called data.dat is passed over and a
        // later entry differing only in case can still match.
        if (GetDiskEntryKind(path.c_str()) == kind) return path;
    }
    return "";
}

}  // namespace

bool CheckDemoDirectory(const char* shownName, const char* commandName) {
    if (!FindIgnoringCase(".", "data.dat", DiskEntryKind::File).empty()) return true;
    const std::string data = FindIgnoringCase(".", "data", DiskEntryKind::Directory);
    if (!data.empty() && !FindIgnoringCase(data, "script.txt", DiskEntryKind::File).empty()) return true;
    // With an empty commandName the first %s adds no space, giving "tessaly: DIR has no ...".
    fprintf(stderr, "tessaly%s%s: %s has no data/script.txt and no data.dat: it is not a demo directory\n",
            *commandName ? " " : "", commandName, shownName);
    return false;
}
