#include "platform/disk/file_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <unordered_map>

namespace {

// What counts as a change: a file closed after writing, moved in, deleted or moved away.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
// Directories made or moved in are watched in their turn.
constexpr uint32_t kWatchEvents = kFileEvents | IN_CREATE;
// Room for many events per read; each is a header and a name of at most NAME_MAX bytes.
constexpr size_t kEventBufferSize = 64 * 1024;
// No directory tree of a demo is deeper than this; it bounds the walk over links and loops.
constexpr int kMaxDepth = 32;

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

struct FileWatch::Host {
    int fd = -1;
    std::string root;
    std::unordered_map<int, std::string> directories;  // watch descriptor -> path below root ("" = root)
    std::vector<char> buffer = std::vector<char>(kEventBufferSize);

    std::string Full(const std::string& relative) const { return relative.empty() ? root : root + "/" + relative; }

    static std::string Join(const std::string& directory, const char* name) {
        return directory.empty() ? std::string(name) : directory + "/" + name;
    }

    // Watches the directory and everything below it. The files already inside are reported
    // when report is given: they arrived before their directory was watched.
    void Add(const std::string& relative, int depth, std::set<std::string>* report) {
        if (depth > kMaxDepth) return;
        const int wd = inotify_add_watch(fd, Full(relative).c_str(), kWatchEvents);
        if (wd < 0) return;
        if (!directories.emplace(wd, relative).second) return;  // already watched (a link back up)
        DIR* listing = opendir(Full(relative).c_str());
        if (!listing) return;
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = Join(relative, entry->d_name);
            if (IsDirectory(Full(child))) {
                Add(child, depth + 1, report);
            } else if (report) {
                report->insert(child);
            }
        }
        closedir(listing);
    }

    void Handle(const inotify_event& event, std::set<std::string>* changed) {
        if (event.mask & IN_IGNORED) {
            directories.erase(event.wd);
            return;
        }
        const auto directory = directories.find(event.wd);
        if (directory == directories.end() || event.len == 0) return;
        const std::string path = Join(directory->second, event.name);
        if (event.mask & IN_ISDIR) {
            // A directory made or moved in: watched from now on, with what it already holds.
            if (event.mask & (IN_CREATE | IN_MOVED_TO)) Add(path, 0, changed);
            return;
        }
        if (event.mask & kFileEvents) changed->insert(path);
    }
};

FileWatch::FileWatch() = default;

FileWatch::~FileWatch() { Close(); }

int FileWatch::Open(const char* root) {
    Close();
    if (!root || !IsDirectory(root)) return -1;
    auto host = std::make_unique<Host>();
    host->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (host->fd < 0) return -1;
    host->root = root;
    while (host->root.size() > 1 && host->root.back() == '/') host->root.pop_back();
    host->Add("", 0, nullptr);
    if (host->directories.empty()) {
        close(host->fd);
        return -1;
    }
    host_ = std::move(host);
    return 0;
}

void FileWatch::Close() {
    if (!host_) return;
    close(host_->fd);
    host_.reset();
}

bool FileWatch::IsOpen() const { return host_ != nullptr; }

int FileWatch::Poll(std::vector<std::string>* changed) {
    if (!host_ || !changed) return 0;
    std::set<std::string> paths;
    char* const buffer = host_->buffer.data();
    for (;;) {
        const ssize_t length = read(host_->fd, buffer, host_->buffer.size());
        if (length <= 0) {
            if (length < 0 && errno == EINTR) continue;
            break;  // nothing more pending (EAGAIN), or the watch failed
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            host_->Handle(*event, &paths);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Files inside a directory that went away are reported by their own delete events; a
    // path that names a directory now (a file replaced by one) is not a file change.
    int appended = 0;
    for (const std::string& path : paths) {
        if (IsDirectory(host_->Full(path))) continue;
        changed->push_back(path);
        ++appended;
    }
    return appended;
}
