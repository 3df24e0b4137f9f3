/*
 * Lists the entries of a demo folder whose names match a wildcard pattern. Start does all the disk
 * work: it finds the folder, has LocateInDemo check it, and keeps the sorted matches. Next then
 * hands them out one at a time, joined to the stored prefix, and closes the listing on the call
 * after the last.
 */
#include "files/disk_listing.h"

#include <algorithm>
#include <cstring>

#include "files/demo_root.h"
#include "files/disk_resolve.h"
#include "platform/base/text_case.h"
#include "platform/base/trace.h"
#include "platform/disk/disk.h"

bool DiskPatternMatch(const char* name, const char* pattern) {
    if (!name || !pattern) return false;
    // Greedy walk with one remembered star: on a mismatch the last '*' takes one more character.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern && (*pattern == '?' || LowerAscii(*pattern) == LowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // With "*b" against "abb", the first b uses up the pattern while a letter is left, so
            // the star takes one more letter and the last b matches.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

bool DiskListing::Start(const char* directory, const char* pattern) {
    Close();
    if (!directory || !pattern) return false;
    const size_t length = strlen(directory);
    // "data" gains a slash and "data/" stays as it is; an empty directory stays empty, so its
    // matches come out as bare names.
    const bool needsSeparator = length > 0 && directory[length - 1] != '/';
    if (length + (needsSeparator ? 1 : 0) >= kMaxPath) return false;
    memcpy(prefix, directory, length);
    if (needsSeparator) prefix[length] = '/';
    prefix[length + (needsSeparator ? 1 : 0)] = '\0';

    char found[kMaxPath];
    const char* where = prefix[0] ? prefix : ".";
    // The name is tried as given before ResolveDiskPath looks for it. Either way the prefix keeps
    // the caller's spelling, and so do the paths Next returns.
    if (GetDiskEntryKind(where) != DiskEntryKind::Directory) {
        if (ResolveDiskPath(prefix, false, found) != 0) return false;
        where = found;
    }
    // A folder that leads out of the demo lists nothing, as its files could not be opened.
    std::string real;
    const DiskPlace place = LocateInDemo(where, &real);
    if (place == DiskPlace::Outside) Trace("%s leads outside the demo directory: taken as missing\n", prefix);
    if (place != DiskPlace::Inside) return false;
    std::vector<std::string> names;
    // Reads the resolved path, so the folder listed is the one that was just checked.
    if (!ReadDiskDirectory(real.c_str(), &names)) return false;
    const size_t prefixLength = strlen(prefix);
    for (std::string& name : names) {
        // A path that cannot fit a path buffer could not be opened.
        if (prefixLength + name.size() < kMaxPath && DiskPatternMatch(name.c_str(), pattern)) {
            matches.push_back(std::move(name));
        }
    }
    // Directory order depends on the disk, so sorting gives the same sequence on each run.
    std::sort(matches.begin(), matches.end());
    moreEntries = !matches.empty();
    return moreEntries;
}

bool DiskListing::Next(char* path) {
    if (!moreEntries || !path) {
        Close();
        return false;
    }
    const std::string& name = matches[next++];
    const size_t prefixLength = strlen(prefix);
    memcpy(path, prefix, prefixLength);
    // The extra byte is the terminator; it fits a kMaxPath buffer because Start dropped longer
    // names.
    memcpy(path + prefixLength, name.c_str(), name.size() + 1);
    // The matches are not cleared here, as name still refers to one of them; the next call does
    // that.
    if (next == matches.size()) moreEntries = false;
    return true;
}

void DiskListing::Close() {
    moreEntries = false;
    matches.clear();
    next = 0;
}
