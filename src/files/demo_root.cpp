/*
 * Decides whether a disk name stays within the demo directory. LocateInDemo judges existing
 * entries by resolving the name and the root to real paths and comparing them. CheckWritableInDemo
 * judges names that may not exist yet, so it walks the text from the current directory and does
 * not consult g_root.
 */
#include "files/demo_root.h"

#include <cstring>

#include "files/path.h"
#include "platform/disk/disk.h"

namespace {

std::string g_root;   // empty: the current directory

bool IsDotComponent(const char* start, size_t length) {
    return (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.');
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

void SetDemoRoot(const char* directory) {
    g_root = directory ? directory : "";
}

DiskPlace LocateInDemo(const char* path, std::string* real) {
    std::string resolved;
    if (!path || !ResolveDiskRealPath(path, &resolved)) return DiskPlace::Missing;
    std::string root;
    // A root that cannot be resolved admits nothing.
    if (!ResolveDiskRealPath(g_root.empty() ? "." : g_root.c_str(), &root)) return DiskPlace::Outside;
    // The character after the root must be a slash: with root /demo, /demo/a.txt is inside but
    // /demo2/a.txt is not. The root "/" is tested apart because it already ends in one.
    const bool inside = root == "/" || resolved == root ||
                        (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
                         resolved[root.size()] == '/');
    if (!inside) return DiskPlace::Outside;
    if (real) *real = std::move(resolved);
    return DiskPlace::Inside;
}

int CheckWritableInDemo(const char* path, const char** why) {
    const char* unused;
    // Lets the code below set a reason without testing for null. On success why still holds "no
    // name", so read it only after -1.
    if (!why) why = &unused;
    *why = "no name";
    if (!path || !path[0]) return -1;
    const size_t length = strnlen(path, kMaxPath);
    if (length >= kMaxPath) {
        *why = "the name is too long";
        return -1;
    }
    if (IsSeparator(path[0])) {
        *why = "an absolute name leaves the demo directory";
        return -1;
    }
    char prefix[kMaxPath];
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && !IsSeparator(path[end])) ++end;
        if (IsDotComponent(path + start, end - start)) {
            *why = "a '.' or '..' in the name";
            return -1;
        }
        // Doubled or trailing separators give empty components, which are skipped. For a/b/c the
        // prefixes looked up are a, a/b and a/b/c, as long as each one is a folder.
        if (end > start) {
            memcpy(prefix, path, end);
            prefix[end] = '\0';
            const DiskEntryKind kind = GetDiskLinkKind(prefix);
            if (kind == DiskEntryKind::Link) {
                *why = end < length ? "a folder on the way is a symbolic link" : "it is a symbolic link";
                return -1;
            }
            // A folder that is missing or a file on the way: the open itself then fails.
            if (kind != DiskEntryKind::Directory) return 0;
        }
        start = end + 1;
    }
    return 0;
}
