/*
 * Builds the demo directories that the app tests run on, and runs shell commands for them. The
 * constructor puts the script, and if wanted a white font picture, into a temporary tree; tests
 * add files through Write, which WriteTga also uses once it has built the picture in memory.
 * RunCommand collects output and exit status, and TessalyBinary supplies the program name to put
 * into such a command.
 */
#include "app/demo_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

TestDemo::TestDemo(const std::string& script, bool withFont) : path_(tree_.Root().string()) {
    Write("data/script.txt", script);
    if (withFont) WriteTga("data/textures/debug_00.tga", 256, 256, 0xFFFFFFFF);
}

void TestDemo::Write(const std::string& relative, const std::string& content) const { tree_.Write(relative, content); }

void TestDemo::WriteTga(const std::string& relative, int width, int height, unsigned colour) const {
    std::string data(18, '\0');
    data[2] = 2;  // true colour
    // Sizes are stored low byte first: a width of 256 becomes the bytes 0 and 1.
    data[12] = static_cast<char>(width & 0xFF);
    data[13] = static_cast<char>(width >> 8);
    data[14] = static_cast<char>(height & 0xFF);
    data[15] = static_cast<char>(height >> 8);
    data[16] = 32;
    data[17] = 0x28;  // 8 alpha bits, top-left origin
    for (int i = 0; i < width * height; ++i) {
        // Pixels are stored blue, green, red, alpha: 0xFFFF8000 is written as 00 80 FF FF.
        data += static_cast<char>(colour & 0xFF);
        data += static_cast<char>((colour >> 8) & 0xFF);
        data += static_cast<char>((colour >> 16) & 0xFF);
        data += static_cast<char>(colour >> 24);
    }
    Write(relative, data);
}

RunResult RunCommand(const std::string& command) {
    RunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    // The status is -1 when the command did not exit by itself, for example when a signal ended
    // it, and also when the pipe could not be opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string TessalyBinary() {
    const char* bin = getenv("TESSALY_BIN");
    return bin ? bin : "tessaly";
}
