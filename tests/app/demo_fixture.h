#pragma once
// Small demo directories made by the tests: data/script.txt, the debug font texture and any
// further files, in a fresh temporary directory removed afterwards.

#include <string>

#include "files/temp_tree.h"

class TestDemo {
public:
    // withFont: write data/textures/debug_00.tga (a plain 256x256 picture is enough to start).
    explicit TestDemo(const std::string& script, bool withFont = true);
    TestDemo(const TestDemo&) = delete;
    TestDemo& operator=(const TestDemo&) = delete;

    const std::string& Path() const { return path_; }
    // Writes a file under the demo directory, making its directories.
    void Write(const std::string& relative, const std::string& content) const;
    // A 32-bit Targa of the size, every pixel the colour (ARGB).
    void WriteTga(const std::string& relative, int width, int height, unsigned colour) const;

private:
    TempTree tree_;
    std::string path_;
};

// Runs a shell command, returns its exit status and what it wrote on stdout and stderr.
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult RunCommand(const std::string& command);

// The tessaly executable under test.
std::string TessalyBinary();
