#pragma once
// Watches a directory tree for files that were written, moved in or deleted, without ever
// blocking. Subdirectories made after the watch began are watched too. An editor's save is
// several events (a temporary file written, renamed over the old one, a backup deleted): one
// Poll gathers every event pending and reports each path once.

#include <memory>
#include <string>
#include <vector>

class FileWatch {
public:
    FileWatch();
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Starts watching root and every directory below it. 0, or -1 when the host cannot watch
    // it (the watch is then closed).
    int Open(const char* root);
    void Close();
    bool IsOpen() const;

    // Appends the paths that changed since the last poll, relative to the root with '/'
    // separators, sorted and each once; directories themselves are not reported, but the
    // files of a directory moved in are. Returns how many were appended.
    int Poll(std::vector<std::string>* changed);

private:
    struct Host;
    std::unique_ptr<Host> host_;
};
