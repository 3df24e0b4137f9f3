#include "platform/disk/file_watch.h"

// A host without change notification (the browser's in-memory disk, where nothing edits the
// demo's files while it plays): every watch fails to open, so live reload stays off.
struct FileWatch::Host {};

FileWatch::FileWatch() = default;
FileWatch::~FileWatch() = default;

int FileWatch::Open(const char*) { return -1; }
void FileWatch::Close() {}
bool FileWatch::IsOpen() const { return false; }
int FileWatch::Poll(std::vector<std::string>*) { return 0; }
