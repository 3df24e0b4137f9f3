// The font effect: which meshes of its scene become glyphs, their advances and the line height,
// how it loads without a camera, and that it draws nothing.

#include <gtest/gtest.h>

#include <string>

#include "fx/effect_instances.h"
#include "text_fixture.h"

namespace {

using namespace texttest;

// Checks the font effect against the small font scene that the shared fixture writes to disk and
// loads before each fixture test. The parameterized cases pin how a mesh name turns into a
// character code. The fixture tests follow one font object through loading, the binary cache,
// failed loads, shutting and reloading, reading back glyph geometry, advances and line height. The
// last test leaves the fixture and looks at the program-wide effect registry instead.
class FontEffectTest : public TextFixture {};

struct CodeCase {
    const char* name;
    int32_t code;
};

// A one-byte name stands for that byte, read as unsigned, so 0xE9 gives 233 and not a negative
// number. A longer name needs CHAR_ followed by nothing but decimal digits for a value from 0 to
// 255; leading zeros are accepted. Anything else, null included, gives -1.
class GlyphCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(GlyphCodeTest, AMeshNameGivesItsCharacterCode) { EXPECT_EQ(GlyphCode(GetParam().name), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(Names, GlyphCodeTest,
                         testing::Values(CodeCase{"A", 65}, CodeCase{"1", 49}, CodeCase{"_", 95},
                                         CodeCase{"\xE9", 233}, CodeCase{"CHAR_97", 97}, CodeCase{"CHAR_0", 0},
                                         CodeCase{"CHAR_255", 255}, CodeCase{"CHAR_065", 65},
                                         CodeCase{"CHAR_256", -1}, CodeCase{"CHAR_1000", -1}, CodeCase{"CHAR_", -1},
                                         CodeCase{"CHAR_9X", -1}, CodeCase{"CHAR_-1", -1}, CodeCase{"CHAR_ 9", -1},
                                         CodeCase{"CHAR97", -1}, CodeCase{"AB", -1}, CodeCase{"", -1},
                                         CodeCase{nullptr, -1}));

// The advance is the bare glyph width: 1 for A, 2 for b. The half unit between characters is added
// by the text effect, not stored here. A character without a mesh has null geometry and advance 0.
TEST_F(FontEffectTest, MeshesNamedByACharacterBecomeGlyphs) {
    EXPECT_TRUE(font_.IsLoaded());
    EXPECT_NE(font_.Glyph('A').geometry, nullptr);
    EXPECT_NE(font_.Glyph('T').geometry, nullptr);
    EXPECT_NE(font_.Glyph('b').geometry, nullptr) << "CHAR_98";
    EXPECT_EQ(font_.Glyph('B').geometry, nullptr);
    EXPECT_EQ(font_.Glyph('P').geometry, nullptr) << "PLATE is no glyph";
    EXPECT_NEAR(font_.Glyph('A').advance, 1.0f, 0.01f);
    EXPECT_NEAR(font_.Glyph('b').advance, 2.0f, 0.01f);
    EXPECT_EQ(font_.Glyph('Z').advance, 0.0f);
    // PLATE is 9 units tall, so counting it as a glyph would give 9 here instead of 2.
    EXPECT_NEAR(font_.LineHeight(), 2.0f, 0.01f) << "the tallest glyph, T";
}

TEST_F(FontEffectTest, AFontNeedsNoCameraButASceneStillDoes) {
    // The fixture has already loaded the camera-less font, so an empty message list shows that
    // load raised no complaint.
    EXPECT_TRUE(coretest::Messages().empty()) << Joined(coretest::Messages());
    // The same camera-less text, loaded as a scene, is refused as before.
    Write("data/scenes/nocam.txt", FontText());
    EXPECT_EQ(stage_.Load("NOCAM.TXT"), -1);
    ASSERT_EQ(coretest::Messages().size(), 1u);
    EXPECT_EQ(coretest::Messages()[0], "ERROR: Scene doesnt have a camera!!!");
}

TEST_F(FontEffectTest, TheSecondLoadReadsTheCache) {
    FILE* cache = fopen("data/scenesbin/font.3px", "rb");
    ASSERT_NE(cache, nullptr) << "the font's cache sits beside the scenes' caches";
    fclose(cache);
    // With the text gone, only the cache written by the fixture's load can supply the glyphs.
    ASSERT_EQ(remove("data/scenes/font.txt"), 0);
    ASSERT_EQ(font_.Load("FONT.TXT"), 0);
    EXPECT_NE(font_.Glyph('A').geometry, nullptr);
    EXPECT_NEAR(font_.LineHeight(), 2.0f, 0.01f);
}

TEST_F(FontEffectTest, AFailedLoadLeavesNoFont) {
    // The fixture's font is still loaded here, so a failed load must also drop the earlier glyphs.
    EXPECT_EQ(font_.Load("MISSING.TXT"), -1);
    EXPECT_FALSE(font_.IsLoaded());
    EXPECT_EQ(font_.Glyph('A').geometry, nullptr);
    EXPECT_EQ(font_.Load(""), -1);
    EXPECT_FALSE(font_.IsLoaded());
}

TEST_F(FontEffectTest, ShutForgetsTheGlyphs) {
    EXPECT_EQ(font_.Shut(), 0);
    EXPECT_FALSE(font_.IsLoaded());
    EXPECT_EQ(font_.Glyph('A').geometry, nullptr);
    EXPECT_EQ(font_.LineHeight(), 0.0f);
    // The fixture's TearDown shuts the font once more, so repeated calls have to be accepted.
    EXPECT_EQ(font_.Shut(), 0) << "harmless twice";
}

TEST_F(FontEffectTest, AReloadBuildsTheFontAgainFromItsText) {
    // The cache from the fixture's load still holds the old font. Reading it would give A an
    // advance of 1 and keep T; the new text has a single glyph, 3 wide and 1 tall.
    Write("data/scenes/font.txt", Tag("SCENE", FlatMaterial("GLYPH") + BlockMesh(1, "A", "0.0 0.0 0.0", 0, 3, 0, 1)));
    ASSERT_EQ(font_.Reload("FONT.TXT"), 0);
    EXPECT_NEAR(font_.Glyph('A').advance, 3.0f, 0.01f);
    EXPECT_EQ(font_.Glyph('T').geometry, nullptr);
    EXPECT_NEAR(font_.LineHeight(), 1.0f, 0.01f);
}

TEST_F(FontEffectTest, AFontDrawsNothing) {
    font_.Start(0.0f);
    Clear(0xFF000000u);
    device_->BeginScene();
    EXPECT_EQ(font_.Render(0.0f), 1);
    device_->EndScene();
    const auto frame = BackBuffer();
    // The step of 97 does not divide the 640-pixel row, so the samples shift columns from row to
    // row. The mask drops the alpha byte.
    for (size_t i = 0; i < frame.size(); i += 97) ASSERT_EQ(frame[i] & 0xFFFFFFu, kBlack) << i;
}

TEST(FontInstancesTest, SevenTextsThenFourFontsFollowTheOtherEffects) {
    LinkEffectInstances();
    const EffectRegistry& program = EffectRegistry::Program();
    for (const char* name : {"TEXT_00", "TEXT_01", "TEXT_02", "TEXT_03", "TEXT_04", "TEXT_05", "TEXT_06"}) {
        // The cast gives null both for a missing name and for an effect of another class, so one
        // check covers both.
        EXPECT_NE(dynamic_cast<TextEffect*>(program.Find(name)), nullptr) << name;
    }
    for (const char* name : {"FONT_00", "FONT_01", "FONT_02", "FONT_03"}) {
        EXPECT_NE(dynamic_cast<FontEffect*>(program.Find(name)), nullptr) << name;
    }
    EXPECT_EQ(program.Find("TEXT_07"), nullptr);
    EXPECT_EQ(program.Find("FONT_04"), nullptr);
    // Newest first: the fonts were made last, the texts just before them, after FILTER.
    std::vector<std::string> order;
    // Twelve names cover four fonts, seven texts and FILTER; effects older than that do not matter
    // to this test.
    for (const Effect* e = program.First(); e && order.size() < 12; e = e->next) order.emplace_back(e->name);
    EXPECT_EQ(order, (std::vector<std::string>{"FONT_03", "FONT_02", "FONT_01", "FONT_00", "TEXT_06", "TEXT_05",
                                               "TEXT_04", "TEXT_03", "TEXT_02", "TEXT_01", "TEXT_00", "FILTER"}));
}

}  // namespace
