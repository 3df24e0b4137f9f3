#pragma once
// The zip package. Its index is built once when it is opened, so that opening a member is
// one lookup and a direct jump to the member's central-directory record.

#include <unzip.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/archive.h"
#include "files/path.h"
#include "files/zip_memory_io.h"

class Package : public Archive {
public:
    Package() = default;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    ~Package() override;

    // Opens the zip file at path; a path that is not there as written is looked up ignoring
    // letter case.
    int Open(const char* path) override;
    // Opens a zip held in memory as if it were the file name: members are read from the bytes.
    int OpenBytes(const char* name, ZipBytes bytes);
    int Close() override;
    // Finds the member by the path less the package's directory; of two members with the
    // same lower-cased name, the later one in the zip wins.
    Stream* OpenMember(const char* path, const char* mode) override;
    int32_t FindFirst(const char* directory, const char* pattern) override;
    int FindNext(char* path) override;
    int FindClose() override;

    // The directory of the package file, normalised; member paths begin with it.
    const char* Prefix() const { return prefix; }
    // The index in name order (lower-cased names, duplicates included).
    int32_t MemberCount() const { return static_cast<int32_t>(index.size()); }
    const char* MemberName(int32_t i) const;

private:
    struct IndexEntry {
        std::string name;     // lower-cased
        unz_file_pos where;   // ordinal and central-directory offset
    };

    // A new reader on the package: over the file, or over the bytes.
    unzFile OpenReader() const;
    // Reads the central directory into the index; -1 (and closed) when it is damaged.
    int Index(const char* packagePath);

    // First entry whose name follows key, or the first equal one when equalToo.
    int32_t Bound(const char* key, bool equalToo) const;

    // The package file in its own letter case (a lower-cased copy would miss upper-case
    // directories on a case-sensitive disk), made absolute so that the readers of members
    // still find it after the current directory changes.
    std::string path;
    ZipBytes bytes;   // the zip itself when it is held in memory, else null
    char prefix[kMaxPath] = {};
    unzFile reader = nullptr;   // null for an empty zip, which the zip reader cannot open
    bool opened = false;
    int32_t findCursor = -1;
    char findDirectory[kMaxPath] = {};
    char findPattern[kMaxPath] = {};
    std::vector<IndexEntry> index;   // sorted by name; equal names keep the zip's order
};
