// The block font written by the sample demo's generator, loaded by a font effect: which codes
// have glyphs and under which names, the advances and line height the designs give, glyphs built
// as closed blocks of unit squares without inner faces, and a material that takes the text's colours.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fx/effect_registry.h"
#include "fx/font_effect.h"
#include "materials/materials_fixture.h"
#include "render/shader_manager.h"
#include "scene/mesh_geometry.h"

namespace {

class BlockFontTest : public materials::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        const std::string command = "python3 " + std::string(TESSALY_SOURCE) +
                                    "/tools/make_sample_demo/block_font.py " + (root_ / "data/scenes/font.txt").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_EQ(font_.Load("FONT.TXT"), 0);
        ASSERT_TRUE(font_.IsLoaded());
        EXPECT_TRUE(materials::Messages().empty()) << materials::Messages()[0];
    }

    void TearDown() override {
        font_.Shut();
        DeviceFixture::TearDown();
    }

    uint32_t Triangles(unsigned char code) {
        uint32_t triangles = 0;
        for (const RenderItem& item : font_.Glyph(code).geometry->elements) triangles += item.triangleCount;
        return triangles;
    }

    EffectRegistry registry_;
    FontEffect font_{"FONT_00", registry_};
};

struct GlyphCase {
    unsigned char code;
    float advance;  // the design's width in blocks
};

TEST_F(BlockFontTest, EveryDesignedCharacterHasAGlyphAsWideAsItsDesign) {
    const GlyphCase cases[] = {
        {'A', 5}, {'M', 5}, {'I', 3}, {'1', 3}, {'0', 5}, {'!', 1}, {'.', 1}, {',', 2},
        {'"', 3},  // named CHAR_34: a quote cannot stand inside a name
        {'\\', 5}, {'`', 2}, {'_', 5},
        {'a', 5}, {'i', 3}, {'z', 5},  // lower case, named CHAR_97..., takes the capitals' designs
    };
    for (const GlyphCase& c : cases) {
        const FontGlyph& glyph = font_.Glyph(c.code);
        ASSERT_NE(glyph.geometry, nullptr) << c.code;
        EXPECT_EQ(glyph.advance, c.advance) << c.code;
    }
    EXPECT_EQ(Triangles('a'), Triangles('A'));
    for (const int none : {32, 123, 126, 9, 200}) {  // blank, braces and tilde have no design
        EXPECT_EQ(font_.Glyph(static_cast<unsigned char>(none)).geometry, nullptr) << none;
    }
}

TEST_F(BlockFontTest, LinesAreSevenBlocksHighAndGlyphsStandOnTheBaseFacingPlusY) {
    EXPECT_EQ(font_.LineHeight(), 7.0f);
    for (int code = 33; code < 256; ++code) {
        const FontGlyph& glyph = font_.Glyph(static_cast<unsigned char>(code));
        if (glyph.geometry == nullptr) continue;
        for (const StandardVertex& v : glyph.geometry->vertices) {
            ASSERT_GE(v.x, 0.0f) << code;
            ASSERT_LE(v.x, glyph.advance) << code;
            ASSERT_TRUE(v.y == 0.0f || v.y == -1.0f) << code;
            ASSERT_GE(v.z, 0.0f) << code;
            ASSERT_LE(v.z, 7.0f) << code;
        }
    }
    // '_' is the bottom row alone, '^' hangs from the top.
    for (const StandardVertex& v : font_.Glyph('_').geometry->vertices) EXPECT_LE(v.z, 1.0f);
    for (const StandardVertex& v : font_.Glyph('^').geometry->vertices) EXPECT_GE(v.z, 4.0f);
}

struct SurfaceCase {
    unsigned char code;
    uint32_t triangles;
};

TEST_F(BlockFontTest, BlocksShowOnlyTheirOuterFacesOneUnitSquareEach) {
    // Every face is a unit square (two triangles), so no vertex lies inside another's edge. '-':
    // five blocks in a row: five fronts, five backs, five tops, five bottoms and two ends. '.': a
    // single cube. 'I' (11 blocks): eleven fronts and backs, five tops, five bottoms, seven left
    // and seven right sides.
    const SurfaceCase cases[] = {
        {'-', (5 + 5 + 5 + 5 + 2) * 2},
        {'.', 12},
        {'I', (11 + 11 + 5 + 5 + 7 + 7) * 2},
    };
    for (const SurfaceCase& c : cases) EXPECT_EQ(Triangles(c.code), c.triangles) << c.code;
}

TEST_F(BlockFontTest, GlyphsTakeTheTextColourThroughTheTextureFactor) {
    for (const unsigned char code : {'A', 'a', '"'}) {
        for (const RenderItem& item : font_.Glyph(code).geometry->elements) {
            const Shader* shader = ShaderManager::Get(item.shader);
            ASSERT_NE(shader, nullptr);
            ASSERT_GE(shader->passCount, 1u);
            EXPECT_EQ(shader->passes[0].colorArg1, static_cast<DWORD>(D3DTA_TFACTOR)) << code;
        }
    }
}

}  // namespace
