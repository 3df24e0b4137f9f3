// Any bytes as "data.dat": adding the package, listing it and reading every member must fail
// cleanly or succeed, never touch memory it does not own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/package.h"
#include "platform/base/error_box.h"

namespace {

// Reads of a member stop here, so that a small input cannot ask for gigabytes.
constexpr size_t kReadLimit = 64 * 1024;

// The refusals of unreadable members would fill the log with one line per input.
int IgnoreMessage(const char*, const char*) { return 1; }

// Members are opened from the package itself: the file system would first look for each one
// on the disk, which costs more than the member and has nothing to do with the input.
void ReadMember(Package& package, const char* path) {
    Stream* stream = package.OpenMember(path, "rb");
    if (!stream) return;
    std::vector<char> buffer(kReadLimit);
    const int n = FileSystem::Read(buffer.data(), 1, buffer.size(), stream);
    // The data ended within the limit, so restarting and reading to the end stays cheap.
    if (n >= 0 && static_cast<size_t>(n) < kReadLimit) {
        FileSystem::Seek(stream, 0, kSeekEnd);
        FileSystem::Tell(stream);
        FileSystem::Seek(stream, -3, kSeekCurrent);
        FileSystem::Seek(stream, 1, kSeekStart);
        char line[16];
        for (int i = 0; i < 4 && stream->Gets(line, sizeof line); ++i) {
        }
    }
    FileSystem::Write(buffer.data(), 1, 1, stream);
    FileSystem::Close(stream);
}

void ListDirectory(const char* directory) {
    char path[kMaxPath];
    for (const char* pattern : {"*", "*.txt", "?"}) {
        if (!FileSystem::FindFirst(directory, pattern)) continue;
        for (int i = 0; i < 64 && FileSystem::FindNext(path); ++i) {
        }
        FileSystem::FindClose();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(IgnoreMessage);
    // The package is read from memory: no disk file per input.
    const ZipBytes bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    Package package;
    if (package.OpenBytes("data.dat", bytes) != 0) return 0;
    FileSystem::Init();
    if (FileSystem::AddPackageBytes("data.dat", bytes) == 0) {
        const std::string prefix = package.Prefix();
        for (int32_t i = 0; i < package.MemberCount() && i < 256; ++i) {
            const std::string member = prefix + package.MemberName(i);
            if (!member.empty() && member.back() == '/') ListDirectory(member.c_str());
            else ReadMember(package, member.c_str());
        }
        FileSystem::RemovePackage(0);
    }
    FileSystem::Shutdown();
    return 0;
}
