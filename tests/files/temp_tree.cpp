/*
 * Gives a test a scratch directory of its own under the system's temporary directory and fills it
 * with files and zip archives. File names and shell commands are taken relative to that root, and
 * the archives come from zip or Python run inside it. The constructor creates the directory; the
 * destructor deletes it, after going back to the earlier current directory if Enter was called.
 * The sample content is fixed, so tests can compare what they read with the list that was written.
 */
#include "temp_tree.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::random_device random;
    // Upper-case letters on purpose: paths above the content must keep their case.
    const std::string name = "Tessaly-Files-" + std::to_string(random()) + "-" + std::to_string(random());
    root = fs::temp_directory_path() / name;
    fs::create_directories(root);
}

TempTree::~TempTree() {
    if (entered) fs::current_path(previous);
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void TempTree::Write(const std::string& relative, const std::string& bytes) const {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string TempTree::Read(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(root / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempTree::Exists(const std::string& relative) const {
    return fs::exists(root / relative);
}

void TempTree::MakeDirectory(const std::string& relative) const {
    fs::create_directories(root / relative);
}

int TempTree::Run(const std::string& command) const {
    const std::string line = "cd '" + root.string() + "' && " + command;
    const int status = std::system(line.c_str());
    // A command that exits with 3 gives 3; one ended by a signal gives -1.
    return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

void TempTree::Enter() {
    // A repeated call goes back to the root but keeps the directory saved by the first, which the
    // destructor has to restore.
    if (!entered) previous = fs::current_path();
    fs::current_path(root);
    entered = true;
}

const char* ZipToolName(ZipTool tool) {
    switch (tool) {
        case ZipTool::InfoZip: return "InfoZip";
        case ZipTool::InfoZipWithoutDirectories: return "InfoZipWithoutDirectories";
        case ZipTool::InfoZipStored: return "InfoZipStored";
        case ZipTool::Python: return "Python";
    }
    return "?";
}

int MakeZip(const TempTree& tree, ZipTool tool, const std::string& from, const std::string& zipName) {
    // Run starts in the root, so from is relative to it. The archive's path goes through tree.Path
    // because the command has changed directory by the time it is used.
    const std::string zipPath = tree.Path(zipName);
    const std::string enter = "cd '" + from + "' && ";
    switch (tool) {
        case ZipTool::InfoZip: return tree.Run(enter + "zip -q -r '" + zipPath + "' .");
        case ZipTool::InfoZipWithoutDirectories: return tree.Run(enter + "zip -q -r -D '" + zipPath + "' .");
        case ZipTool::InfoZipStored: return tree.Run(enter + "zip -q -r -0 '" + zipPath + "' .");
        case ZipTool::Python:
            // os.walk gives names such as ./data/shaders, and [2:] removes the ./ so that the
            // member is data/shaders. Sorting dirs in place also fixes the order in which the walk
            // goes down.
            return tree.Run(enter + "python3 -c \"import os, sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                    "for top, dirs, files in os.walk('.'):\n"
                                    "    dirs.sort()\n"
                                    "    if top != '.': z.write(top, top[2:])\n"
                                    "    for f in sorted(files): z.write(os.path.join(top, f), os.path.join(top, f)[2:])\n"
                                    "z.close()\" '" + zipPath + "'");
    }
    return -1;
}

std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same bytes in each run. Bytes 0
        // to 511 are text, 512 to 1023 noise, and so on by turns.
        state = state * 1103515245u + 12345u;
        // Half noise, half text, so that deflate has something to do.
        bytes[i] = (i / 512) % 2 ? static_cast<char>(state >> 24) : static_cast<char>('a' + i % 26);
    }
    return bytes;
}

const std::vector<SampleFile>& SampleContent() {
    // Tests pick entries by position, 0 for a.txt and 4 for big.bin, so the order matters.
    static const std::vector<SampleFile> files = {
        {"data/shaders/a.txt", "first line\r\nsecond line\r\nlast line without end"},
        {"data/shaders/sub/b.txt", "b\r\n"},
        {"data/shaders/x.b.txt", "dotted"},
        {"data/shaders/Upper.TXT", "upper"},
        {"data/big.bin", PatternBytes(200000)},
        {"data/textures/readme", "no extension"},
    };
    return files;
}

void WriteSampleContent(const TempTree& tree, const std::string& directory) {
    for (const SampleFile& file : SampleContent()) tree.Write(directory + "/" + file.path, file.bytes);
}
