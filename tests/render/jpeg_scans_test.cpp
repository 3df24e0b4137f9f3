// Progressive JPEGs are decoded scan by scan, and every scan is a pass over the blocks of its
// components whatever data it holds: a file of many empty scans is refused once it passes the
// scan limit or reads its blocks too often, while ordinary progressive files decode as djpeg does.

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

#include "image_test_util.h"
#include "picture_fixture.h"
#include "platform/base/trace.h"
#include "render/image.h"

namespace {

std::string g_traced;
void CaptureTrace(const char* text) { g_traced += text; }

class JpegScans : public PictureFixture {
protected:
    void SetUp() override {
        PictureFixture::SetUp();
        WriteSource("src.ppm", 64, 64, Pattern(64, 64, false), false);
        g_traced.clear();
        SetTraceSink(CaptureTrace);
    }
    void TearDown() override {
        SetTraceSink(nullptr);
        PictureFixture::TearDown();
    }

    static void Run(const std::string& command) {
        const std::string quiet = command + " 2>&1";
        ASSERT_EQ(system(quiet.c_str()), 0) << command;
    }

    // cjpeg with a scan script of its own: one scan a line.
    static void EncodeWithScans(const std::string& out, const std::string& sampling, const std::string& script) {
        WriteBytes("scans.txt", script);
        Run("cjpeg -sample " + sampling + " -scans scans.txt -outfile " + out + " src.ppm");
    }

    // Adds `count` scans without data before the end marker: first-AC scans of one component
    // (its id, then its Huffman tables), as repeated a thousand times in a hostile file.
    static void AppendEmptyScans(const std::string& from, const std::string& to, char componentId, char tables,
                                 int count) {
        std::string bytes = ReadBytes(from);
        ASSERT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
        const std::string scan = std::string("\xFF\xDA\x00\x08\x01", 5) + componentId + tables + "\x01\x3F" +
                                 std::string(1, '\0');
        std::string scans;
        for (int i = 0; i < count; ++i) scans += scan;
        bytes.insert(bytes.size() - 2, scans);
        WriteBytes(to, bytes);
    }

    // What libjpeg-turbo's own djpeg makes of the file, with its default settings. It exits
    // with 2 after a warning (the empty scans give one), which still writes the picture.
    static std::vector<uint32_t> DecodeWithDjpeg(const std::string& name) {
        const std::string command = "djpeg -ppm -outfile " + name + ".ppm " + name + " 2>&1";
        const int status = system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2)) << command;
        const std::string ppm = ReadBytes(name + ".ppm");
        // "P6\n<w> <h>\n255\n" then RGB bytes.
        size_t at = 0;
        for (int lines = 0; lines < 3; ++lines) at = ppm.find('\n', at) + 1;
        std::vector<uint32_t> out;
        for (; at + 2 < ppm.size(); at += 3) {
            out.push_back(0xFF000000u | static_cast<uint32_t>(static_cast<uint8_t>(ppm[at])) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(ppm[at + 1])) << 8 |
                          static_cast<uint8_t>(ppm[at + 2]));
        }
        return out;
    }
};

// 4:2:0 at 64x64: 64 luma blocks and 16 of each chroma, 96 in all, read at most 9600 times.
// This script reads 192 of them; each further luma scan reads 64.
constexpr char kPlainScript[] = "0,1,2: 0-0, 0, 0;\n0: 1-63, 0, 0;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n";
constexpr int kLumaScansThatFit = (9600 - 192) / 64;  // 147

// Luma sampled 4x4 leaves each chroma component 4 blocks of 72: chroma scans are cheap
// enough that only the count of scans stops them. This script has 6 scans.
constexpr char kSmallChromaScript[] =
    "0: 0-0, 0, 0;\n1: 0-0, 0, 0;\n2: 0-0, 0, 0;\n0: 1-63, 0, 0;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n";
constexpr int kScriptScans = 6;

TEST_F(JpegScans, OrdinaryProgressiveFilesDecodeAsDjpegDoes) {
    Run("cjpeg -progressive -outfile standard.jpg src.ppm");
    EncodeWithScans("plain.jpg", "2x2,1x1,1x1", kPlainScript);
    for (const char* name : {"standard.jpg", "plain.jpg"}) {
        Image image;
        ASSERT_EQ(image.Load(name, false), 0) << name;
        ASSERT_EQ(image.Width(), 64u);
        ASSERT_EQ(image.Height(), 64u);
        EXPECT_EQ(ArgbPixels(image), DecodeWithDjpeg(name)) << name;
    }
    EXPECT_EQ(g_traced, "");
}

TEST_F(JpegScans, ScansPastEitherLimitAreRefused) {
    EncodeWithScans("plain.jpg", "2x2,1x1,1x1", kPlainScript);
    EncodeWithScans("small-chroma.jpg", "4x4,1x1,1x1", kSmallChromaScript);
    struct Case {
        const char* name;
        const char* from;
        char componentId;
        char tables;
        int extraScans;
        bool loads;
        const char* traced;  // the refusal's trace line, or null
    };
    const Case cases[] = {
        {.name = "luma-at-limit.jpg", .from = "plain.jpg", .componentId = 1, .tables = 0x00,
         .extraScans = kLumaScansThatFit, .loads = true, .traced = nullptr},
        {.name = "luma-past-limit.jpg", .from = "plain.jpg", .componentId = 1, .tables = 0x00,
         .extraScans = kLumaScansThatFit + 1, .loads = false,
         .traced = "JPEG: scan 152 reads the picture's blocks more than 100 times over\n"},
        {.name = "luma-flood.jpg", .from = "plain.jpg", .componentId = 1, .tables = 0x00, .extraScans = 20000,
         .loads = false, .traced = "JPEG: scan 152 reads the picture's blocks more than 100 times over\n"},
        {.name = "chroma-1000.jpg", .from = "small-chroma.jpg", .componentId = 2, .tables = 0x11,
         .extraScans = 1000 - kScriptScans, .loads = true, .traced = nullptr},
        {.name = "chroma-1001.jpg", .from = "small-chroma.jpg", .componentId = 2, .tables = 0x11,
         .extraScans = 1001 - kScriptScans, .loads = false,
         .traced = "JPEG: scan 1001 is past the limit of 1000 scans\n"},
    };
    for (const Case& c : cases) {
        AppendEmptyScans(c.from, c.name, c.componentId, c.tables, c.extraScans);
        g_traced.clear();
        Image image;
        EXPECT_EQ(image.Load(c.name, false), c.loads ? 0 : -1) << c.name;
        if (c.loads) {
            EXPECT_EQ(image.Width(), 64u) << c.name;
            // The empty scans change nothing that djpeg would not change too.
            EXPECT_EQ(ArgbPixels(image), DecodeWithDjpeg(c.name)) << c.name;
        } else {
            EXPECT_NE(g_traced.find(c.traced), std::string::npos) << c.name << " traced: " << g_traced;
        }
    }
}

}  // namespace
