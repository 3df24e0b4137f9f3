#include "files/disk_resolve.h"

#include <cstring>
#include <string>
#include <vector>

#include "files/path.h"
#include "platform/disk/disk.h"

namespace {

bool EqualIgnoringCase(const std::string& a, const char* b, size_t bLength) {
    if (a.size() != bLength) return false;
    for (size_t i = 0; i < bLength; ++i) {
        if (LowerPathChar(a[i]) != LowerPathChar(b[i])) return false;
    }
    return true;
}

// The entry of directory that equals the component ignoring case; when several do, the
// first in byte order, so that the choice does not depend on the disk's order.
bool FindVariant(const char* directory, const char* component, size_t length, std::string* found) {
    std::vector<std::string> names;
    if (!ReadDiskDirectory(directory[0] ? directory : ".", &names)) return false;
    bool any = false;
    for (const std::string& name : names) {
        if (EqualIgnoringCase(name, component, length) && (!any || name < *found)) {
            *found = name;
            any = true;
        }
    }
    return any;
}

}  // namespace

int ResolveDiskPath(const char* path, bool lastMayBeMissing, char* resolved) {
    if (!resolved) return -1;
    resolved[0] = '\0';
    if (!path) return -1;
    const size_t length = strnlen(path, kMaxPath);
    if (length >= kMaxPath) return -1;

    // Components replace their own bytes, so the result is as long as the path.
    char out[kMaxPath];
    memcpy(out, path, length + 1);
    size_t start = 0;
    while (start < length) {
        if (path[start] == '/') {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < length && path[end] != '/') ++end;
        const bool last = end == length || end + 1 == length;

        // out[0, end) is the path so far with this component as written.
        out[end] = '\0';
        if (GetDiskEntryKind(out) == DiskEntryKind::Missing) {
            char directory[kMaxPath];
            memcpy(directory, out, start);
            directory[start] = '\0';
            std::string variant;
            if (FindVariant(directory, path + start, end - start, &variant)) {
                memcpy(out + start, variant.data(), variant.size());
            } else if (!(last && lastMayBeMissing)) {
                return -1;
            }
        }
        if (end < length) out[end] = path[end];
        start = end;
    }
    memcpy(resolved, out, length + 1);
    return 0;
}
