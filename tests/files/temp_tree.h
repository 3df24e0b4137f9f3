#pragma once
// A scratch directory for one test: files written into it, zips made in it by real tools, and
// the current directory moved into it for the test's length.

#include <filesystem>
#include <string>
#include <vector>

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return root; }
    std::string Path(const std::string& relative) const { return (root / relative).string(); }

    // Writes bytes to root/relative, creating its directories.
    void Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void MakeDirectory(const std::string& relative) const;

    // Runs a shell command inside root; returns its exit status.
    int Run(const std::string& command) const;

    // Makes root the current directory until the tree is destroyed.
    void Enter();

private:
    std::filesystem::path root;
    std::filesystem::path previous;
    bool entered = false;
};

// The zip writers the tests check against.
enum class ZipTool { InfoZip, InfoZipWithoutDirectories, InfoZipStored, Python };

const char* ZipToolName(ZipTool tool);

// Zips the tree under root/from/ (its top entries) into root/zipName with that tool.
// Returns the tool's exit status.
int MakeZip(const TempTree& tree, ZipTool tool, const std::string& from, const std::string& zipName);

// Bytes that do not compress to nothing, for members larger than one read chunk.
std::string PatternBytes(size_t size);

// The content most tests package: a shader directory with a subdirectory, a member with
// upper-case letters, a dotted name, a large binary and a file without extension.
struct SampleFile {
    const char* path;   // as written on the disk
    std::string bytes;
};
const std::vector<SampleFile>& SampleContent();
void WriteSampleContent(const TempTree& tree, const std::string& directory);
