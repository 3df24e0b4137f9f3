/*
 * Builds a zip from a directory tree in two passes. CollectTree first lists the whole tree in
 * memory, then WriteEntries creates the zip and hands each entry to AddEntry, which copies file
 * contents through CopyFileInto. The first failure stops the work, and its reason travels up
 * through Fail while the functions return false. A failure during collection leaves whatever is at
 * the zip path untouched; one after the zip has been created removes it.
 */
#include "files/package_writer.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "files/path.h"
#include "platform/disk/disk.h"

namespace {

constexpr size_t kCopyChunk = 64 * 1024;
// Without zip64 records a member holds less than 4 GiB.
constexpr uint64_t kMaxMemberSize = 0xFFFFFFFFu;
// "Made by" a Unix host, format version 2.0, so that the Unix modes below are honoured.
constexpr uLong kVersionMadeBy = (3u << 8) | 20u;
constexpr uLong kDirectoryAttributes = (040755u << 16) | 0x10u;   // Unix mode, DOS directory bit
constexpr uLong kFileAttributes = 0100644u << 16;
constexpr int kDosEpochYear = 1980;

struct Entry {
    std::string name;       // relative, '/'-separated; directories end with '/'
    std::string diskPath;
    bool directory;
};

// Closes the zip if WriteEntries is left by an exception; the normal path releases the handle and
// closes it itself to see the result.
struct ZipCloser {
    void operator()(zipFile zip) const { zipClose(zip, nullptr); }
};

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// Returns false so that a caller can record the reason and fail in one statement; a null error
// just drops the reason.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Collects the tree under diskDirectory, each directory before its contents.
bool CollectTree(const std::string& diskDirectory, const std::string& relative, const char* zipPath,
                 std::vector<Entry>* entries, std::string* error) {
    std::vector<std::string> names;
    if (!ReadDiskDirectory(diskDirectory.c_str(), &names)) return Fail(error, "cannot read directory " + diskDirectory);
    // Sorting makes the member order independent of the order in which the disk lists names; by
    // bytes, "B" comes before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string diskPath = diskDirectory + "/" + name;
        const DiskEntryKind kind = GetDiskEntryKind(diskPath.c_str());
        // The package being written may lie inside the tree.
        if (kind == DiskEntryKind::File && IsSameDiskFile(diskPath.c_str(), zipPath)) continue;
        // Anything neither file nor directory is left out without an error.
        if (kind != DiskEntryKind::File && kind != DiskEntryKind::Directory) continue;
        const bool directory = kind == DiskEntryKind::Directory;
        const std::string member = relative + name + (directory ? "/" : "");
        // The length includes the prefix and a directory's final '/', so 255 characters is the
        // longest member name that the path buffers of kMaxPath can hold.
        if (member.size() >= kMaxPath) return Fail(error, "name too long for a package member: " + member);
        entries->push_back({member, diskPath, directory});
        if (directory && !CollectTree(diskPath, member, zipPath, entries, error)) return false;
    }
    return true;
}

zip_fileinfo InfoFor(const Entry& entry) {
    zip_fileinfo info = {};
    DiskFileTime time;
    // Zip's DOS timestamps count years from 1980, so an earlier or unreadable time falls back to 1
    // January 1980.
    if (GetDiskModifiedTime(entry.diskPath.c_str(), &time) && time.year >= kDosEpochYear) {
        info.tmz_date.tm_year = static_cast<uInt>(time.year);
        // The zip library counts months from 0, so March is passed as 2; the fallback's zeroed
        // month therefore means January.
        info.tmz_date.tm_mon = static_cast<uInt>(time.month - 1);
        info.tmz_date.tm_mday = static_cast<uInt>(time.day);
        info.tmz_date.tm_hour = static_cast<uInt>(time.hour);
        info.tmz_date.tm_min = static_cast<uInt>(time.minute);
        info.tmz_date.tm_sec = static_cast<uInt>(time.second);
    } else {
        info.tmz_date.tm_year = kDosEpochYear;
        info.tmz_date.tm_mday = 1;
    }
    info.external_fa = entry.directory ? kDirectoryAttributes : kFileAttributes;
    return info;
}

bool CopyFileInto(zipFile zip, const Entry& entry, std::string* error) {
    std::unique_ptr<FILE, FileCloser> file(fopen(entry.diskPath.c_str(), "rb"));
    if (!file) return Fail(error, "cannot read " + entry.diskPath);
    std::vector<char> chunk(kCopyChunk);
    uint64_t total = 0;
    for (;;) {
        const size_t n = fread(chunk.data(), 1, chunk.size(), file.get());
        if (n == 0) break;
        total += n;
        // Tested before the chunk is written, and on bytes actually read, so a file that grows
        // while being copied is caught as well.
        if (total > kMaxMemberSize) return Fail(error, "file too large for a package member: " + entry.diskPath);
        if (zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            return Fail(error, "cannot write package member " + entry.name);
        }
    }
    // fread gives 0 both at the end and on an error; without this test a read error would pass for
    // a complete, shorter file.
    if (ferror(file.get())) return Fail(error, "cannot read " + entry.diskPath);
    return true;
}

bool AddEntry(zipFile zip, const Entry& entry, std::string* error) {
    const zip_fileinfo info = InfoFor(entry);
    // Directories carry no data, so they are stored, not deflated.
    const int method = entry.directory ? 0 : Z_DEFLATED;
    const int level = entry.directory ? 0 : Z_DEFAULT_COMPRESSION;
    // Negative window bits select raw deflate without a zlib header, the form zip members use.
    if (zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                             -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                             0) != ZIP_OK) {
        return Fail(error, "cannot write package member " + entry.name);
    }
    const bool copied = entry.directory || CopyFileInto(zip, entry, error);
    // The member is closed even when copying failed, but a close error is reported only if copying
    // succeeded, so the first reason is kept.
    if (zipCloseFileInZip(zip) != ZIP_OK && copied) return Fail(error, "cannot write package member " + entry.name);
    return copied;
}

bool WriteEntries(const std::vector<Entry>& entries, const char* zipPath, std::string* error) {
    std::unique_ptr<void, ZipCloser> zip(zipOpen(zipPath, APPEND_STATUS_CREATE));
    if (!zip) return Fail(error, std::string("cannot create ") + zipPath);
    bool written = true;
    for (const Entry& entry : entries) {
        if (!AddEntry(zip.get(), entry, error)) {
            written = false;
            break;
        }
    }
    // Closing writes the central directory, without which the zip is unreadable, so its result
    // decides success too. The release keeps ZipCloser from closing the handle a second time.
    if (zipClose(zip.release(), nullptr) != ZIP_OK && written) written = Fail(error, std::string("cannot write ") + zipPath);
    // Removal comes after the close, once the file is no longer held open.
    if (!written) remove(zipPath);
    return written;
}

}  // namespace

int CreatePackage(const char* directory, const char* zipPath, std::string* error) {
    if (!directory || !zipPath) {
        Fail(error, "missing directory or package path");
        return -1;
    }
    if (GetDiskEntryKind(directory) != DiskEntryKind::Directory) {
        Fail(error, std::string("not a directory: ") + directory);
        return -1;
    }
    // The tree is read before the package is created, so a new package never lists itself.
    std::vector<Entry> entries;
    if (!CollectTree(directory, "", zipPath, &entries, error)) return -1;
    return WriteEntries(entries, zipPath, error) ? 0 : -1;
}
