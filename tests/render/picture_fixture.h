/*
 * Each test gets a scratch directory that is entered before the file system starts, so the static
 * helpers can use plain relative names. Pictures pass between the helpers as 32-bit words, row by
 * row from the top, with alpha in the highest byte. A test usually generates words, stores them as
 * a source file, has the command-line converter make the format under test, and compares its own
 * decoding with the converter's. SetUp has to come first, because the helpers resolve names
 * against the current directory.
 */
#pragma once
// A scratch directory that the test works in, with source pictures written as PPM/PAM and
// turned into other formats by ImageMagick's convert.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/file_system.h"
#include "files/temp_tree.h"

class PictureFixture : public testing::Test {
protected:
    void SetUp() override {
        tree_.emplace();
        dir_ = tree_->Root().string();
        tree_->Enter();
        FileSystem::Init();
    }
    // Runs in the reverse order of SetUp: the file system stops while the directory still exists,
    // and only then is the tree destroyed.
    void TearDown() override {
        FileSystem::Shutdown();
        tree_.reset();
    }

    // A deterministic picture with many colours, as A8R8G8B8 words; alpha varies when asked.
    static std::vector<uint32_t> Pattern(uint32_t width, uint32_t height, bool alpha, uint32_t seed = 0) {
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // The factors make neighbouring pixels differ, and the mask wraps each sum into a
                // byte: x = 10, y = 0, seed 0 gives r = 370 & 0xFF = 114, g = 140 and b = 1090 &
                // 0xFF = 66. The seed shifts red and blue but leaves green alone.
                const uint32_t r = (x * 37 + y * 11 + seed) & 0xFF, g = (x * 5 + y * 53 + 90) & 0xFF,
                               b = (x * 91 + y * 7 + 180 + seed) & 0xFF;
                const uint32_t a = alpha ? (x * 29 + y * 71 + 3) & 0xFF : 0xFF;
                out.push_back((a << 24) | (r << 16) | (g << 8) | b);
            }
        }
        return out;
    }

    // A flat run of up to n colours, for palette pictures.
    static std::vector<uint32_t> FewColours(uint32_t width, uint32_t height, uint32_t n) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < width * height; ++i) {
            // Steps through the palette by sevens, so n = 16 gives k = 0, 7, 14, 5 and so on. n
            // must not be zero, and a multiple of 7 yields fewer colours: n = 14 gives just k = 0
            // and 7.
            const uint32_t k = (i * 7) % n;
            out.push_back(0xFF000000 | ((k * 13) & 0xFF) << 16 | ((k * 101) & 0xFF) << 8 | ((255 - k * 3) & 0xFF));
        }
        return out;
    }

    static void WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // A file that cannot be opened reads as an empty string, so a missing file shows up in the
    // caller's comparison and not here.
    static std::string ReadBytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // PPM without alpha, PAM with it.
    static void WriteSource(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                            bool alpha) {
        std::string bytes = alpha ? "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                                        "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                                  : "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        for (uint32_t c : argb) {
            // The cast keeps the low byte, so the shifts write red, green, blue and then alpha,
            // the order both headers promise.
            bytes += static_cast<char>(c >> 16);
            bytes += static_cast<char>(c >> 8);
            bytes += static_cast<char>(c);
            if (alpha) bytes += static_cast<char>(c >> 24);
        }
        WriteBytes(name, bytes);
    }

    static void Convert(const std::string& arguments) {
        const std::string command = "convert " + arguments + " 2>&1";
        // A failed assertion returns from this function alone; the caller carries on and has to
        // cope with the output file being absent.
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    // Reads back what ImageMagick itself decodes, as A8R8G8B8 words (a PAM with alpha).
    static std::vector<uint32_t> DecodeWithConvert(const std::string& name) {
        const std::string pam = name + ".decoded.pam";
        // Forcing alpha on gives opaque pictures a fourth channel too, which the four-byte stride
        // below relies on.
        Convert(name + " -alpha on " + pam);
        const std::string bytes = ReadBytes(pam);
        const size_t start = bytes.find("ENDHDR\n");
        std::vector<uint32_t> out;
        if (start == std::string::npos) return out;
        // The 7 skips "ENDHDR\n" itself, and the i + 3 test drops an incomplete last pixel.
        for (size_t i = start + 7; i + 3 < bytes.size(); i += 4) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + i);
            out.push_back((static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
        }
        return out;
    }

    std::string dir_;
    // Optional so that the directory is made in SetUp and removed in TearDown, not with the
    // fixture object.
    std::optional<TempTree> tree_;
};
