/*
 * Wraps POSIX file calls so that a refusal by the host comes back as a plain value: false, null,
 * Missing or, from AbsoluteDiskPath, the path unchanged. Pointer arguments are tested for null
 * before the host is asked. Nothing is remembered here between calls, but EnterDiskDirectory moves
 * the whole process, so relative paths given to the other functions afterwards lead elsewhere.
 */
#include "platform/disk/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

DiskEntryKind GetDiskEntryKind(const char* path) {
    struct stat info;
    if (!path || stat(path, &info) != 0) return DiskEntryKind::Missing;
    if (S_ISREG(info.st_mode)) return DiskEntryKind::File;
    if (S_ISDIR(info.st_mode)) return DiskEntryKind::Directory;
    return DiskEntryKind::Other;
}

DiskEntryKind GetDiskLinkKind(const char* path) {
    struct stat info;
    if (!path || lstat(path, &info) != 0) return DiskEntryKind::Missing;
    if (S_ISLNK(info.st_mode)) return DiskEntryKind::Link;
    if (S_ISREG(info.st_mode)) return DiskEntryKind::File;
    if (S_ISDIR(info.st_mode)) return DiskEntryKind::Directory;
    return DiskEntryKind::Other;
}

bool ResolveDiskRealPath(const char* path, std::string* real) {
    if (!path || !path[0] || !real) return false;
    // A buffer of our own: nothing leaks when storing the answer runs out of memory (the
    // bad_alloc goes on to the reader, which reports it).
    char resolved[PATH_MAX];
    if (!realpath(path, resolved)) return false;
    real->assign(resolved);
    return true;
}

FILE* OpenDiskFileNoFollow(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    const bool update = strchr(mode, '+') != nullptr;
    // O_NOFOLLOW makes open fail on a link in the last component only; links in earlier
    // directories are still followed. O_NONBLOCK keeps a pipe without a writer from hanging the
    // open before fstat can refuse it.
    int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    switch (mode[0]) {
        case 'r': flags |= update ? O_RDWR : O_RDONLY; break;
        case 'w': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
        case 'a': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: return nullptr;
    }
    const int fd = open(path, flags, 0666);
    if (fd < 0) return nullptr;
    struct stat info;
    // Checked on the opened file itself, so nothing can be swapped in after the check.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Non-blocking mode was wanted for the open alone, so it is cleared and the other status
    // flags, such as O_APPEND, are kept.
    const int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

bool ReadDiskDirectory(const char* path, std::vector<std::string>* names) {
    if (!path || !names) return false;
    // Closed however the listing ends, also when a name cannot be stored for want of memory.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path), closedir);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir.get())) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        names->emplace_back(entry->d_name);
    }
    return true;
}

bool IsSameDiskFile(const char* a, const char* b) {
    struct stat infoA;
    struct stat infoB;
    if (!a || !b || stat(a, &infoA) != 0 || stat(b, &infoB) != 0) return false;
    // Inode numbers are unique only within one device, so both must match. Two hard links to one
    // file count as the same.
    return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

bool GetDiskModifiedTime(const char* path, DiskFileTime* time) {
    struct stat info;
    if (!path || !time || stat(path, &info) != 0) return false;
    struct tm local;
    if (!localtime_r(&info.st_mtime, &local)) return false;
    // tm_year counts from 1900 and tm_mon from 0: 126 and 0 become 2026 and 1.
    time->year = local.tm_year + 1900;
    time->month = local.tm_mon + 1;
    time->day = local.tm_mday;
    time->hour = local.tm_hour;
    time->minute = local.tm_min;
    time->second = local.tm_sec;
    return true;
}

bool MakeDiskDirectory(const char* path) {
    if (!path || !path[0]) return false;
    if (mkdir(path, 0777) == 0) return true;
    // EEXIST also comes back when a file holds the name, so the kind decides; a link to a
    // directory passes.
    return errno == EEXIST && GetDiskEntryKind(path) == DiskEntryKind::Directory;
}

bool RemoveDiskDirectory(const char* path) { return path && rmdir(path) == 0; }

bool MakeTemporaryDiskDirectory(const char* prefix, std::string* made) {
    if (!prefix || !made) return false;
    // mkdtemp writes the chosen name over the six X's, so it needs a writable copy; made is set
    // only on success.
    std::string pattern = std::string(prefix) + "XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    *made = pattern;
    return true;
}

bool EnterDiskDirectory(const char* path) { return path && chdir(path) == 0; }

std::string AbsoluteDiskPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char current[PATH_MAX];
    // From "/a", "b/c" becomes "/a/b/c".
    return getcwd(current, sizeof current) ? std::string(current) + "/" + path : path;
}
