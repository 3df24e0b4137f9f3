// Debug text drawn by the reference device: glyph layout, upper-casing, skipped characters and
// the glyph cap, checked pixel by pixel against the font texture. Also: the committed font
// texture and glyph table are what the generator makes from the font definition.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/shell/debug_text.h"
#include "materials_fixture.h"
#include "render/render_queue.h"

namespace {

using materials::DeviceFixture;

// These must match the mode DeviceFixture opens. Render checks both, and Expect uses the width as
// its row length.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTexture = 256;
// Length of a Targa header with no identifier or colour map after it. The size check in SetUp
// depends on the pixels starting right here.
constexpr size_t kTargaHeader = 18;

// A file that cannot be opened reads as empty, which the size check in SetUp turns into a failure.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kFontTexture = std::string(TESSALY_SOURCE) + "/demos/sample/data/textures/debug_00.tga";

class DebugTextTest : public DeviceFixture {
protected:
    void SetUp() override {
        // The base comes first because it makes the folder the font is copied into and starts the
        // managers that Init needs for the font shader.
        DeviceFixture::SetUp();
        font_ = ReadBytes(kFontTexture);
        // 18 + 256 * 256 * 3 = 196626 bytes, three per pixel. ASSERT stops here because TexelLit
        // indexes font_ without a check of its own.
        ASSERT_EQ(font_.size(), kTargaHeader + kTexture * kTexture * 3);
        std::filesystem::copy_file(kFontTexture, root_ / "data" / "textures" / "debug_00.tga");
        ASSERT_EQ(DebugText::Init(), 0);
    }
    void TearDown() override {
        // Runs while the shader manager is still up, since the base shuts that down.
        DebugText::Shutdown();
        DeviceFixture::TearDown();
    }

    // The frame after printing text at (x, y) on black.
    std::vector<uint32_t> Render(int x, int y, const char* text) {
        IDirect3DDevice8* device = DisplayDevice::GetDevice();
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // Passing the text through "%s" prints a percent sign in it as it is.
        DebugText::Printf(x, y, "%s", text);
        device->EndScene();
        IDirect3DSurface8* target = nullptr;
        device->GetRenderTarget(&target);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        D3DReference::ReadSurface(target, &pixels, &w, &h);
        // GetRenderTarget added a reference. Without this Release the live object count in the
        // base TearDown would not return to its starting value.
        target->Release();
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return pixels;
    }

    // Reads the first of a texel's three bytes, with rows in file order. Texel (2, 1) is at byte
    // 18 + (256 + 2) * 3 = 792.
    bool TexelLit(int x, int y) const { return font_[kTargaHeader + (static_cast<size_t>(y) * kTexture + x) * 3] > 0x80; }

    // Paints the glyph of code c with its pen at (penX, y) into an expected frame of lit flags;
    // returns the pen after it.
    int Expect(std::vector<int>* frame, int penX, int y, int code) const {
        const DebugText::Glyph& g = DebugText::GlyphTable()[code - DebugText::kFirstCode];
        for (int j = 0; j < g.boxHeight; ++j) {
            for (int i = 0; i < g.boxWidth; ++i) {
                // The box is relative to the pen on the screen and to the cell's origin in the
                // texture. For '!' with the pen at (110, 50) the box starts at pixel (110 + 1, 50
                // - 11) = (111, 39) and at texel (16 + 6 + 1, 0 + 13 - 11) = (23, 2).
                const int sx = penX + g.boxX + i, sy = y + g.boxY + j;
                (*frame)[static_cast<size_t>(sy) * kWidth + sx] =
                    TexelLit(g.cellX + g.originX + g.boxX + i, g.cellY + g.originY + g.boxY + j) ? 1 : 0;
            }
        }
        return penX + g.advance;
    }

    // Takes the green byte and the same 0x80 threshold as TexelLit, so the frame and the expected
    // flags can be compared one by one.
    static std::vector<int> Lit(const std::vector<uint32_t>& pixels) {
        std::vector<int> lit(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) lit[i] = ((pixels[i] >> 8) & 0xFF) > 0x80 ? 1 : 0;
        return lit;
    }

    std::vector<uint8_t> font_;
};

TEST_F(DebugTextTest, TheFourTellingGlyphsHoldTheirRecords) {
    const int expected[4][12] = {{32, 0, 0, 16, 16, 5, 11, 6, 0, 0, 1, 1},
                                 {33, 16, 0, 16, 16, 6, 13, 3, 1, -11, 2, 11},
                                 {48, 0, 16, 16, 16, 3, 13, 9, 1, -11, 7, 11},
                                 {65, 16, 32, 16, 16, 3, 13, 10, 1, -11, 9, 11}};
    for (const auto& row : expected) {
        const DebugText::Glyph& g = DebugText::GlyphTable()[row[0] - 32];
        const int got[12] = {g.code, g.cellX, g.cellY, g.cellWidth, g.cellHeight, g.originX,
                             g.originY, g.advance, g.boxX, g.boxY, g.boxWidth, g.boxHeight};
        for (int k = 0; k < 12; ++k) EXPECT_EQ(got[k], row[k]) << "code " << row[0] << " column " << k;
    }
    for (int g = 0; g < DebugText::kGlyphCount; ++g) {
        const DebugText::Glyph& glyph = DebugText::GlyphTable()[g];
        EXPECT_EQ(glyph.code, 32 + g);
        // Cells fill rows of 16 in code order. Code 65 is entry 33, so its cell is at (16 * 1, 16
        // * 2) = (16, 32).
        EXPECT_EQ(glyph.cellX, 16 * (g % 16));
        EXPECT_EQ(glyph.cellY, 16 * (g / 16));
        EXPECT_GE(glyph.advance, 3);
        EXPECT_LE(glyph.advance, 15);
    }
}

TEST_F(DebugTextTest, GlyphsLandOnTheirPixels) {
    const auto frame = Lit(Render(100, 50, "A!0 Z"));
    std::vector<int> expected(frame.size(), 0);
    int pen = 100;
    for (const char c : std::string("A!0 Z")) pen = Expect(&expected, pen, 50, c);
    EXPECT_EQ(pen, 100 + 10 + 3 + 9 + 6 + 9);
    // Counting gives one number on failure, where comparing the vectors directly would involve
    // 307200 elements.
    int mismatches = 0;
    for (size_t i = 0; i < frame.size(); ++i) mismatches += frame[i] != expected[i];
    EXPECT_EQ(mismatches, 0);
    int lit = 0;
    for (int v : frame) lit += v;
    // Two blank frames would match as well, so this makes sure that something was drawn.
    EXPECT_GT(lit, 40);
}

TEST_F(DebugTextTest, LowerCaseShowsCapitals) {
    EXPECT_EQ(Render(20, 30, "time: 1.5 fps"), Render(20, 30, "TIME: 1.5 FPS"));
}

TEST_F(DebugTextTest, CharactersWithoutGlyphsAreSkippedWithoutMovingThePen) {
    // The literal is split before C because C is a hex digit and would otherwise become part of
    // the \xe9 escape.
    EXPECT_EQ(Render(20, 30, "A\tB{\x7f\xe9" "C"), Render(20, 30, "ABC"));
    EXPECT_EQ(DebugText::LastGlyphCount(), 3);
}

TEST_F(DebugTextTest, AtMost256GlyphsPerCall) {
    const std::string text(300, '.');
    ClearLog();
    Render(0, 20, text.c_str());
    EXPECT_EQ(DebugText::LastGlyphCount(), 256);
    const auto draws = Calls("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // The 256 glyphs go out in a single call as a triangle list: 256 * 4 = 1024 vertices and 256 *
    // 2 = 512 triangles.
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive 4 0 1024 0 512");
}

TEST_F(DebugTextTest, PrintingBeforeInitDrawsNothing) {
    DebugText::Shutdown();
    ClearLog();
    Render(0, 20, "HELLO");
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    // Puts back the state SetUp left, so TearDown again has a running DebugText to shut down.
    ASSERT_EQ(DebugText::Init(), 0);
}

TEST(DebugFontTest, MissingFontFailsInit) {
    // No texture and no device: the font shader cannot be made.
    ASSERT_EQ(ShaderManager::Init(), 0);
    EXPECT_EQ(DebugText::Init(), -1);
    // Shutdown has to succeed even though Init failed just before.
    EXPECT_EQ(DebugText::Shutdown(), 0);
    ShaderManager::Shutdown();
}

TEST(DebugFontTest, TheCommittedFontIsWhatTheGeneratorMakes) {
    const std::string dir = testing::TempDir();
    const std::string tga = dir + "/debug_font_check.tga";
    const std::string table = dir + "/debug_font_check.inc";
    const std::string command = std::string(MAKE_DEBUG_FONT) + " " + tga + " " + table;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Both outputs are compared byte for byte, so a change to the font definition needs the
    // committed texture and table regenerated together.
    EXPECT_EQ(ReadBytes(tga), ReadBytes(kFontTexture));
    EXPECT_EQ(ReadBytes(table), ReadBytes(std::string(TESSALY_SOURCE) + "/src/app/shell/debug_font_table.inc"));
    std::remove(tga.c_str());
    std::remove(table.c_str());
}

}  // namespace
