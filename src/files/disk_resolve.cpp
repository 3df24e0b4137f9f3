#include "files/disk_resolve.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/path.h"
#include "platform/base/text_case.h"
#include "platform/disk/disk.h"

namespace {

// The entries of directory that equal the component ignoring case, other than the
// component as written, in byte order so that the choice does not depend on the disk.
std::vector<std::string> FindVariants(const char* directory, const char* component, size_t length) {
    std::vector<std::string> names;
    std::vector<std::string> variants;
    if (!ReadDiskDirectory(directory[0] ? directory : ".", &names)) return variants;
    const std::string_view written(component, length);
    for (std::string& name : names) {
        if (EqualsIgnoringCase(name, written) && name != written) {
            variants.push_back(std::move(name));
        }
    }
    std::sort(variants.begin(), variants.end());
    return variants;
}

struct Resolver {
    const char* path;
    size_t length;
    bool lastMayBeMissing;
    char out[kMaxPath];  // the path so far; components replace their own bytes

    // Resolves the components from start on, with out[0, start) already on the disk.
    // Folders that differ only in case (Data/ and data/ side by side) are all tried, so a
    // file in either is found.
    bool From(size_t start) {
        while (start < length && path[start] == '/') ++start;
        if (start >= length) return true;
        size_t end = start;
        while (end < length && path[end] != '/') ++end;
        const bool last = end == length || end + 1 == length;

        out[end] = '\0';
        if (GetDiskEntryKind(out) != DiskEntryKind::Missing && Continue(end)) return true;

        char directory[kMaxPath];
        memcpy(directory, out, start);
        directory[start] = '\0';
        const std::vector<std::string> variants = FindVariants(directory, path + start, end - start);
        for (const std::string& variant : variants) {
            memcpy(out + start, variant.data(), variant.size());
            if (Continue(end)) return true;
        }
        memcpy(out + start, path + start, end - start);
        if (last && lastMayBeMissing && variants.empty()) {
            // A file about to be created keeps its name, in a folder that exists.
            return start == 0 || GetDiskEntryKind(directory) == DiskEntryKind::Directory;
        }
        return false;
    }

    // Goes on past the component that ends at end; on failure leaves out cut there again.
    bool Continue(size_t end) {
        if (end < length) out[end] = path[end];
        if (From(end)) return true;
        out[end] = '\0';
        return false;
    }
};

}  // namespace

int ResolveDiskPath(const char* path, bool lastMayBeMissing, char* resolved) {
    if (!resolved) return -1;
    resolved[0] = '\0';
    if (!path) return -1;
    const size_t length = strnlen(path, kMaxPath);
    if (length >= kMaxPath) return -1;

    Resolver resolver{path, length, lastMayBeMissing, {}};
    memcpy(resolver.out, path, length + 1);
    if (!resolver.From(0)) return -1;
    resolver.out[length] = '\0';
    memcpy(resolved, resolver.out, length + 1);
    return 0;
}
