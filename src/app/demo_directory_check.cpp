/*
 * Tells a demo directory from any other by name lookups that ignore case, trying the package first
 * and then the script inside the data directory.
 */
#include "app/demo_directory_check.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/disk/disk.h"

namespace {

// The engine finds files in any mix of case, so the check does too.
bool SameNameIgnoringCase(const std::string& a, const char* b) {
    const size_t length = strlen(b);
    // Equal lengths keep b[i] within the string in the loop below and rule out prefixes, such as
    // "data" against "data.dat".
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        // tolower is undefined for negative values other than EOF, which bytes above 127 become
        // where char is signed, hence the casts.
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// The name in a directory that matches one in any case, or "".
std::string FindIgnoringCase(const std::string& directory, const char* name, DiskEntryKind kind) {
    std::vector<std::string> names;
    // An unreadable directory gives the same "" as one without a match.
    if (!ReadDiskDirectory(directory.c_str(), &names)) return "";
    for (const std::string& entry : names) {
        if (!SameNameIgnoringCase(entry, name)) continue;
        const std::string path = directory + "/" + entry;
        if (GetDiskEntryKind(path.c_str()) == kind) return path;
    }
    return "";
}

}  // namespace

bool CheckDemoDirectory(const char* shownName, const char* commandName) {
    if (!FindIgnoringCase(".", "data.dat", DiskEntryKind::File).empty()) return true;
    const std::string data = FindIgnoringCase(".", "data", DiskEntryKind::Directory);
    // The emptiness test comes first so that the script search never runs with an empty directory
    // name.
    if (!data.empty() && !FindIgnoringCase(data, "script.txt", DiskEntryKind::File).empty()) return true;
    fprintf(stderr, "tessaly%s%s: %s has no data/script.txt and no data.dat: it is not a demo directory\n",
            *commandName ? " " : "", commandName, shownName);
    return false;
}
