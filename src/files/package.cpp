#include "files/package.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/demo_root.h"
#include "files/disk_resolve.h"
#include "files/package_stream.h"
#include "files/wildcard.h"
#include "platform/base/error_box.h"
#include "platform/base/text_case.h"
#include "platform/base/trace.h"
#include "platform/disk/disk.h"

namespace {

constexpr uLong kMethodStored = 0;
constexpr uLong kFlagEncrypted = 1;

// Only plain stored and deflated members can be read. The zip reader would hand back the
// compressed bytes of a bzip2 member, or the ciphered bytes of an encrypted stored one, as if
// they were the content, so everything else is refused here.
bool IsReadable(unzFile reader, const char* name) {
    unz_file_info info;
    if (unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.compression_method != kMethodStored && info.compression_method != Z_DEFLATED) {
        ErrorBox("unsupported compression method %lu in %s", info.compression_method, name);
        return false;
    }
    if (info.flag & kFlagEncrypted) {
        ErrorBox("encrypted member %s cannot be read", name);
        return false;
    }
    return true;
}

constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxZipComment = 65535;

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A zip without members is its end record alone (and its comment). The zip reader looks for
// that record after offset 0 only and so refuses such a zip as damaged.
bool IsEmptyZip(const uint8_t* data, size_t size) {
    if (size < kEndRecordSize || memcmp(data, "PK\5\6", 4) != 0) return false;
    for (size_t field = 4; field < 20; field += 2) {
        if (Le16(data + field) != 0) return false;   // disks, member counts, directory size and offset
    }
    return Le16(data + 20) == size - kEndRecordSize;   // the comment fills the rest
}

bool IsEmptyZipFile(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    std::vector<uint8_t> data(kEndRecordSize + kMaxZipComment + 1);
    const size_t size = fread(data.data(), 1, data.size(), file);
    fclose(file);
    return IsEmptyZip(data.data(), size);
}

}  // namespace

Package::~Package() {
    Close();
}

int Package::Open(const char* packagePath) {
    Close();
    if (!packagePath || strnlen(packagePath, kMaxPath) >= kMaxPath) return -1;
    // A package made on a system that ignores letter case may be "Data.dat" or "DATA.DAT".
    char resolved[kMaxPath];
    const char* found = packagePath;
    if (GetDiskEntryKind(packagePath) == DiskEntryKind::Missing && ResolveDiskPath(packagePath, false, resolved) == 0) {
        found = resolved;
    }
    // unzOpen would take a directory for a file and fail only later, while reading it.
    if (GetDiskEntryKind(found) != DiskEntryKind::File) return -1;
    // The package is one more file of the demo: a link to elsewhere is not read.
    std::string real;
    if (LocateInDemo(found, &real) != DiskPlace::Inside) {
        Trace("%s leads outside the demo directory: taken as missing\n", packagePath);
        return -1;
    }
    path = real;
    return Index(packagePath);
}

int Package::OpenBytes(const char* name, ZipBytes zipBytes) {
    Close();
    if (!name || strnlen(name, kMaxPath) >= kMaxPath || !zipBytes) return -1;
    bytes = std::move(zipBytes);
    path = name;
    return Index(name);
}

unzFile Package::OpenReader() const {
    if (!bytes) return unzOpen64(path.c_str());
    zlib_filefunc64_def functions;
    FillMemoryZipFunctions(&functions, bytes);
    return unzOpen2_64(path.c_str(), &functions);
}

int Package::Index(const char* packagePath) {
    char normalised[kMaxPath];
    NormalizePath(normalised, packagePath);
    reader = OpenReader();
    if (!reader) {
        const bool empty = bytes ? IsEmptyZip(bytes->data(), bytes->size()) : IsEmptyZipFile(path.c_str());
        if (!empty) {
            Close();
            return -1;
        }
        PathDirectory(prefix, normalised);
        opened = true;
        return 0;
    }
    PathDirectory(prefix, normalised);
    opened = true;

    // A zip whose end record counts no members is an empty package (the reader cannot go to
    // a first member of it); a directory that cannot be read to its end is a damaged package,
    // not a smaller one.
    unz_global_info64 global;
    if (unzGetGlobalInfo64(reader, &global) != UNZ_OK) {
        Close();
        return -1;
    }
    if (global.number_entry == 0) return 0;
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
            for (char& c : entry.name) c = LowerAscii(c);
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
    opened = false;
    index.clear();
    findCursor = -1;
    path.clear();
    bytes.reset();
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
    if (!opened || !memberPath || !mode) return nullptr;
    if (strpbrk(mode, "wWaA")) return nullptr;
    const size_t prefixLength = strlen(prefix);
    if (strncmp(memberPath, prefix, prefixLength) != 0) return nullptr;
    const char* key = memberPath + prefixLength;

    const int32_t after = Bound(key, false);
    if (after == 0 || index[after - 1].name != key) return nullptr;
    unz_file_pos where = index[after - 1].where;

    unzFile memberReader = OpenReader();
    if (!memberReader) return nullptr;
    if (unzGoToFilePos(memberReader, &where) != UNZ_OK || !IsReadable(memberReader, key)) {
        unzClose(memberReader);
        return nullptr;
    }
    auto stream = std::make_unique<PackageStream>(memberReader);
    if (stream->Open(memberPath, mode) != 0) return nullptr;
    return stream.release();
}

int32_t Package::FindFirst(const char* directory, const char* pattern) {
    findCursor = -1;
    if (!opened || !directory || !pattern) return -1;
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
