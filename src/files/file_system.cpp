/*
 * Routes file requests either to the disk or to a list of zip packages. Disk paths are checked
 * against the demo directory, and a path that fails as written gets another try in the letter case
 * found on the disk. The package list and the one current listing are shared by these functions:
 * Init must create the list before a package can be added, and FindNext continues from whatever
 * source FindFirst recorded.
 */
#include "files/file_system.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "files/archive.h"
#include "files/demo_root.h"
#include "files/disk_listing.h"
#include "files/disk_resolve.h"
#include "files/disk_stream.h"
#include "files/package.h"
#include "platform/base/handle_table.h"
#include "platform/base/trace.h"
#include "platform/disk/disk.h"

namespace {

using PackageList = HandleTable<std::unique_ptr<Archive>>;

// The handle counts only while inPackage is set; otherwise FindNext reads from the disk listing.
struct Listing {
    int32_t package = -1;      // the package that answered FindFirst
    bool inPackage = false;
    DiskListing disk;
};

// Null before Init and after Shutdown, which is why the functions below test it before use.
std::unique_ptr<PackageList> packages;
Listing listing;

// A '+' counts as writing, so "r+" goes through the write checks while "rb" does not.
bool IsWriteMode(const char* mode) {
    return strpbrk(mode, "wWaA+") != nullptr;
}

// Reads only what really lies inside the demo directory; a name that leads out is missing.
Stream* OpenForReading(const char* path, const char* mode) {
    std::string real;
    DiskPlace place = LocateInDemo(path, &real);
    if (place == DiskPlace::Missing) {
        // Not there as written: the same path in other letter cases.
        char resolved[kMaxPath];
        // A resolved path equal to the one given would only be missing again.
        if (ResolveDiskPath(path, false, resolved) != 0 || strcmp(resolved, path) == 0) return nullptr;
        // The variant found is located afresh, because it may itself lead outside through a link.
        place = LocateInDemo(resolved, &real);
    }
    if (place == DiskPlace::Outside) {
        Trace("%s leads outside the demo directory: taken as missing\n", path);
        return nullptr;
    }
    if (place != DiskPlace::Inside) return nullptr;
    auto stream = std::make_unique<DiskStream>();
    // The located path is opened, not the name asked for: DiskStream refuses a link as the last
    // component, so a link to a file inside the demo directory is readable only by its real place.
    return stream->Open(real.c_str(), mode) == 0 ? stream.release() : nullptr;
}

Stream* OpenWritable(const char* path, const char* mode) {
    const char* why = nullptr;
    if (CheckWritableInDemo(path, &why) != 0) {
        Trace("%s is not written: %s\n", path, why);
        return nullptr;
    }
    auto stream = std::make_unique<DiskStream>();
    return stream->Open(path, mode) == 0 ? stream.release() : nullptr;
}

// A file being written is created as named inside the existing directories, found ignoring
// letter case when not there as written.
Stream* OpenForWriting(const char* path, const char* mode) {
    // The name as written goes first. With "Data/" on the disk, "data/out.txt" fails here,
    // resolves to "Data/out.txt" and is created there.
    if (Stream* stream = OpenWritable(path, mode)) return stream;
    char resolved[kMaxPath];
    if (ResolveDiskPath(path, true, resolved) != 0 || strcmp(resolved, path) == 0) return nullptr;
    return OpenWritable(resolved, mode);
}

Stream* OpenOnDisk(const char* path, const char* mode) {
    return IsWriteMode(mode) ? OpenForWriting(path, mode) : OpenForReading(path, mode);
}

// Removes a regular file that lies in place inside the demo directory; never a link, and
// never anything reached through one.
int RemoveInDemo(const char* path) {
    const DiskEntryKind kind = GetDiskLinkKind(path);
    // A missing file is refused without a trace, since Remove goes on to try other spellings.
    if (kind == DiskEntryKind::Missing) return -1;
    const char* why = nullptr;
    if (CheckWritableInDemo(path, &why) != 0 || kind != DiskEntryKind::File) {
        // The reason is still null when the path passed the check and only the kind of entry was
        // wrong.
        Trace("%s is not removed: %s\n", path, why ? why : "it is not a file");
        return -1;
    }
    return remove(path) == 0 ? 0 : -1;
}

// Forgets the listing on this side only; a package's own cursor is reset by FindClose.
void ClearListing() {
    listing.disk.Close();
    listing.package = -1;
    listing.inPackage = false;
}

}  // namespace

namespace FileSystem {

void Init() {
    ClearListing();
    SetDemoRoot(nullptr);
    // Front puts a new package ahead of the older ones, the order in which Open and FindFirst walk
    // the list. A repeated Init replaces the list and so deletes the packages it held.
    packages = std::make_unique<PackageList>(1, HandleLink::Front);
}

void Shutdown() {
    ClearListing();
    packages.reset();
}

int AddPackage(const char* path) {
    if (!packages) return -1;
    auto package = std::make_unique<Package>();
    // The package joins the list only once it has opened; on failure it is deleted on return.
    if (package->Open(path) != 0) return -1;
    packages->Add(std::move(package));
    return 0;
}

int AddPackageBytes(const char* name, ZipBytes bytes) {
    if (!packages) return -1;
    auto package = std::make_unique<Package>();
    if (package->OpenBytes(name, std::move(bytes)) != 0) return -1;
    packages->Add(std::move(package));
    return 0;
}

int RemovePackage(int32_t handle) {
    if (!packages || !packages->Remove(handle)) return -1;
    // A listing of the removed package ends with it, so that FindNext no longer looks up its
    // handle.
    if (listing.package == handle) ClearListing();
    return 0;
}

Stream* Open(const char* path, const char* mode) {
    char normalised[kMaxPath];
    if (!mode || NormalizePath(normalised, path) != 0) return nullptr;
    if (Stream* stream = OpenOnDisk(normalised, mode)) return stream;
    if (!packages) return nullptr;
    for (int32_t i = packages->First(); i != PackageList::kNone; i = packages->Next(i)) {
        // Package refuses modes with 'w' or 'a', so a file that could not be created on the disk
        // is not answered by a member of the same name.
        if (Stream* stream = (*packages->Get(i))->OpenMember(normalised, mode)) return stream;
    }
    return nullptr;
}

int Close(Stream* stream) {
    if (!stream) return -1;
    stream->Close();
    // The stream was released to the caller by Open, and this ends its life; the pointer must not
    // be used afterwards.
    delete stream;
    return 0;
}

int Read(void* buffer, size_t size, size_t count, Stream* stream) {
    return stream ? stream->Read(buffer, size, count) : 0;
}

int Write(const void* buffer, size_t size, size_t count, Stream* stream) {
    return stream ? stream->Write(buffer, size, count) : -1;
}

int32_t Tell(Stream* stream) {
    return stream ? stream->Tell() : -1;
}

int Seek(Stream* stream, int32_t offset, int origin) {
    return stream ? stream->Seek(offset, origin) : -1;
}

int Remove(const char* path) {
    if (!path) return -1;
    // Up to three spellings are tried: as given, normalised, then as found on the disk. A spelling
    // equal to the one before it is skipped.
    if (RemoveInDemo(path) == 0) return 0;
    // Files are created under their normalised names, while callers may remove them by the
    // name they were given; the disk is case-sensitive here.
    char normalised[kMaxPath];
    char resolved[kMaxPath];
    if (NormalizePath(normalised, path) != 0) return -1;
    if (strcmp(normalised, path) != 0 && RemoveInDemo(normalised) == 0) return 0;
    // The last component must exist here, unlike for writing, as there is otherwise nothing to
    // remove.
    if (ResolveDiskPath(normalised, false, resolved) != 0 || strcmp(resolved, normalised) == 0) return -1;
    return RemoveInDemo(resolved);
}

int MakeDirectory(const char* path) {
    char normalised[kMaxPath];
    if (!path || NormalizePath(normalised, path) != 0) return -1;
    // Trailing slashes are cut so that the last component ends at length: "a/b/" becomes "a/b",
    // while a lone "/" stays.
    size_t length = strlen(normalised);
    while (length > 1 && normalised[length - 1] == '/') normalised[--length] = '\0';
    if (length == 0) return -1;
    const char* why = nullptr;
    // The whole path is checked before the loop, so a refused path leaves no folders behind.
    if (CheckWritableInDemo(normalised, &why) != 0) {
        Trace("%s is not made: %s\n", normalised, why);
        return -1;
    }
    // One component at a time, so that "Data/" already on the disk takes "data/scenesbin".
    for (size_t end = 1; end <= length; ++end) {
        // Work is done only where a component ends: "a/b" is handled as "a" at 1 and as "a/b" at
        // 3.
        if (end < length && normalised[end] != '/') continue;
        char prefix[kMaxPath];
        memcpy(prefix, normalised, end);
        prefix[end] = '\0';
        char resolved[kMaxPath];
        // The last component may be missing because it is the one to make; those before it were
        // found or made in earlier rounds.
        if (ResolveDiskPath(prefix, true, resolved) != 0) return -1;
        // A folder that is a link would take what is written in it anywhere on the disk.
        const DiskEntryKind kind = GetDiskLinkKind(resolved);
        if (kind == DiskEntryKind::Directory) continue;
        if (kind == DiskEntryKind::Link) Trace("%s is not made: %s is a symbolic link\n", normalised, resolved);
        // Only a missing entry is made; a file or a link in the way stops the call, and folders
        // made in earlier rounds stay.
        if (kind != DiskEntryKind::Missing || !MakeDiskDirectory(resolved)) return -1;
    }
    return 0;
}

void SetRoot(const char* directory) {
    SetDemoRoot(directory);
}

bool FindFirst(const char* directory, const char* pattern) {
    // The former listing is dropped even when the new one then fails.
    ClearListing();
    char normalised[kMaxPath];
    if (!pattern || NormalizePath(normalised, directory) != 0) return false;
    if (packages) {
        for (int32_t i = packages->First(); i != PackageList::kNone; i = packages->Next(i)) {
            // The first package to answer supplies the whole listing; sources are not merged.
            // Package answers once it has the directory's own entry and some entry sorted after
            // it, before testing the pattern, so FindNext may still return false after a true
            // result here.
            if ((*packages->Get(i))->FindFirst(normalised, pattern) != -1) {
                listing.package = i;
                listing.inPackage = true;
                return true;
            }
        }
    }
    return listing.disk.Start(normalised, pattern);
}

bool FindNext(char* path) {
    if (!listing.inPackage) return listing.disk.Next(path);
    // The package is looked up by handle at each step, so a list that is gone ends the listing
    // instead of leaving a stale pointer.
    std::unique_ptr<Archive>* package = packages ? packages->Get(listing.package) : nullptr;
    return package && (*package)->FindNext(path) == 1;
}

void FindClose() {
    // The package must reset its cursor before ClearListing forgets which package it was.
    if (listing.inPackage && packages) {
        if (std::unique_ptr<Archive>* package = packages->Get(listing.package)) (*package)->FindClose();
    }
    ClearListing();
}

}  // namespace FileSystem
