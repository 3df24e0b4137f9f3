#pragma once
// Where every file of the demo is found: loose files under the current directory first, then
// the zip packages, newest first. Listing asks the packages first and the disk otherwise.

#include <cstddef>
#include <cstdint>

#include "files/path.h"
#include "files/stream.h"
#include "files/zip_memory_io.h"

namespace FileSystem {

// Starts with an empty package list; Shutdown deletes every package.
void Init();
void Shutdown();

// Adds a zip package at the front of the list: 0, or -1 when it cannot be opened. The first
// package added has handle 0.
int AddPackage(const char* path);
// The same for a zip held in memory, named as if it were the file at name.
int AddPackageBytes(const char* name, ZipBytes bytes);
// Deletes the package with that handle: 0, or -1 when there is none.
int RemovePackage(int32_t handle);

// A stream over the file, or null. The path is normalised; the disk is tried first (a path
// that is not there as written is looked up ignoring letter case), then every package.
// A disk file is read only when it really lies inside the root (after '..' and links), and
// written only in place: a relative name, through real folders, never a link (a refusal is
// traced, and the file counts as missing or unwritable).
Stream* Open(const char* path, const char* mode);
// Closes and deletes the stream: 0, or -1 for null.
int Close(Stream* stream);

int Read(void* buffer, size_t size, size_t count, Stream* stream);
int Write(const void* buffer, size_t size, size_t count, Stream* stream);
int32_t Tell(Stream* stream);
int Seek(Stream* stream, int32_t offset, int origin);

// Removes a disk file: the path as written, or else the file that Open would find on the disk.
// As for writing, only a file in place: a link, or a file reached through one, stays.
int Remove(const char* path);

// Makes a disk directory and every missing one above it; existing folders are found
// ignoring letter case, new ones are named as normalised. 0, or -1 when one cannot be made
// or an existing one is a symbolic link.
int MakeDirectory(const char* path);

// The directory that disk reads must resolve inside; null is the current directory (the
// default, which Init restores). A tool reading a file the user named may widen it.
void SetRoot(const char* directory);

// Lists the entries of a directory that match a pattern, one listing at a time. FindNext
// writes a path into a buffer of kMaxPath bytes.
bool FindFirst(const char* directory, const char* pattern);
bool FindNext(char* path);
void FindClose();

}  // namespace FileSystem
