#include "files/package.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "files/package_stream.h"
#include "files/wildcard.h"
#include "platform/disk/disk.h"

Package::~Package() {
    Close();
}

int Package::Open(const char* packagePath) {
    Close();
    if (!packagePath || strnlen(packagePath, kMaxPath) >= kMaxPath) return -1;
    // unzOpen would take a directory for a file and fail only later, while reading it.
    if (GetDiskEntryKind(packagePath) == DiskEntryKind::Directory) return -1;
    reader = unzOpen(packagePath);
    if (!reader) return -1;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(packagePath, error);
    path = error ? std::string(packagePath) : absolute.string();
    char normalised[kMaxPath];
    NormalizePath(normalised, packagePath);
    PathDirectory(prefix, normalised);

    // A zip without members is an empty package; a directory that cannot be read to its end
    // is a damaged package, not a smaller one.
    int status = unzGoToFirstFile(reader);
    while (status == UNZ_OK) {
        char name[kMaxPath];
        unz_file_info info;
        IndexEntry entry;
        // A name too long for a path could never be asked for; it stays out of the index.
        if (unzGetCurrentFileInfo(reader, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
            info.size_filename < sizeof name && unzGetFilePos(reader, &entry.where) == UNZ_OK) {
            name[info.size_filename] = '\0';
            entry.name = name;
            for (char& c : entry.name) c = LowerPathChar(c);
            index.push_back(std::move(entry));
        }
        status = unzGoToNextFile(reader);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        Close();
        return -1;
    }
    std::stable_sort(index.begin(), index.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return strcmp(a.name.c_str(), b.name.c_str()) < 0; });
    return 0;
}

int Package::Close() {
    if (reader) unzClose(reader);
    reader = nullptr;
    index.clear();
    findCursor = -1;
    path.clear();
    prefix[0] = '\0';
    return 0;
}

const char* Package::MemberName(int32_t i) const {
    if (i < 0 || i >= MemberCount()) return nullptr;
    return index[i].name.c_str();
}

int32_t Package::Bound(const char* key, bool equalToo) const {
    const auto at = equalToo
        ? std::lower_bound(index.begin(), index.end(), key,
                           [](const IndexEntry& e, const char* k) { return strcmp(e.name.c_str(), k) < 0; })
        : std::upper_bound(index.begin(), index.end(), key,
                           [](const char* k, const IndexEntry& e) { return strcmp(k, e.name.c_str()) < 0; });
    return static_cast<int32_t>(at - index.begin());
}

Stream* Package::OpenMember(const char* memberPath, const char* mode) {
    if (!reader || !memberPath || !mode) return nullptr;
    if (strpbrk(mode, "wWaA")) return nullptr;
    const size_t prefixLength = strlen(prefix);
    if (strncmp(memberPath, prefix, prefixLength) != 0) return nullptr;
    const char* key = memberPath + prefixLength;

    const int32_t after = Bound(key, false);
    if (after == 0 || index[after - 1].name != key) return nullptr;
    unz_file_pos where = index[after - 1].where;

    unzFile memberReader = unzOpen(path.c_str());
    if (!memberReader) return nullptr;
    if (unzGoToFilePos(memberReader, &where) != UNZ_OK) {
        unzClose(memberReader);
        return nullptr;
    }
    auto stream = std::make_unique<PackageStream>(memberReader);
    if (stream->Open(memberPath, mode) != 0) return nullptr;
    return stream.release();
}

int32_t Package::FindFirst(const char* directory, const char* pattern) {
    findCursor = -1;
    if (!reader || !directory || !pattern) return -1;
    const size_t prefixLength = strlen(prefix);
    if (strncmp(directory, prefix, prefixLength) != 0) return -1;
    const char* rest = directory + prefixLength;
    if (strlen(rest) >= kMaxPath || strlen(pattern) >= kMaxPath) return -1;

    // The directory must have its own entry in the zip.
    const int32_t first = Bound(rest, true);
    if (first == MemberCount() || index[first].name != rest) return -1;
    strcpy(findDirectory, rest);
    strcpy(findPattern, pattern);
    const int32_t after = Bound(rest, false);
    findCursor = after < MemberCount() ? after : -1;
    return findCursor;
}

int Package::FindNext(char* out) {
    if (!out) return 0;
    const size_t directoryLength = strlen(findDirectory);
    const size_t prefixLength = strlen(prefix);
    while (findCursor != -1) {
        const std::string& name = index[findCursor].name;
        if (strncmp(name.c_str(), findDirectory, directoryLength) != 0) {
            findCursor = -1;
            return 0;
        }
        findCursor = findCursor + 1 < MemberCount() ? findCursor + 1 : -1;
        // A match whose full path would not fit a path buffer cannot be opened; skip it.
        if (WildcardMatch(name.c_str(), findPattern) && prefixLength + name.size() < kMaxPath) {
            memcpy(out, prefix, prefixLength);
            memcpy(out + prefixLength, name.c_str(), name.size() + 1);
            return 1;
        }
    }
    return 0;
}

int Package::FindClose() {
    findCursor = -1;
    return 0;
}
