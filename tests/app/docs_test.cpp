// The authors' reference against the code: every word a reader accepts is on its page, and
// `tessaly help` prints the pages and the effects' own help tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "fx/effect.h"
#include "fx/effect_help.h"
#include "fx/effect_instances.h"
#include "fx/effect_registry.h"
#include "render/shader_words.h"
#include "scene/scene_math.h"
#include "script/script_parser.h"

namespace {

// The build supplies this path, so pages and sources are read from the source tree while the tests
// run.
const std::string kSourceDir = TESSALY_SOURCE_DIR;

// A file that cannot be opened reads as an empty string and raises no error, which is why
// QuotedWords and ExpectOnPage check for empty text.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Page(const std::string& file) { return ReadWhole(kSourceDir + "/docs/" + file); }

bool IsUpperWordByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

bool IsWordByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// The word stands on its own in the text ("PASS" is not found in "BYPASS"); a word ending in
// '_' is a prefix ("CHAR_" in "CHAR_97").
bool HasWord(const std::string& text, const std::string& word) {
    // A hit inside a longer word does not end the search. For "PASS" in "BYPASS PASS" the hit at 2
    // fails because of the Y before it, and the next one at 7 counts. The word must not be empty,
    // since its last character is read.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        const bool left = at == 0 || !IsWordByte(text[at - 1]);
        const bool right = word.back() == '_' || end == text.size() || !IsWordByte(text[end]);
        if (left && right) return true;
    }
    return false;
}

// The upper-case quoted words of the sources: the tag names and keyword strings the readers
// compare against. Messages hold blanks or lower case and are not taken.
std::set<std::string> QuotedWords(const std::vector<std::string>& files) {
    std::set<std::string> words;
    for (const std::string& file : files) {
        const std::string text = ReadWhole(kSourceDir + "/" + file);
        EXPECT_FALSE(text.empty()) << "missing source " << file;
        // This is no C++ lexer: each quote met is tried as an opening one. "FOG" is taken whole,
        // while in "Bad value" the scan stops at the first small letter, and the closing quote is
        // then tried as an opener in its turn.
        for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
            size_t end = open + 1;
            while (end < text.size() && IsUpperWordByte(text[end])) ++end;
            // The word needs at least one character and must begin with a letter, so an empty
            // string and a quoted number such as "3" are left out.
            if (end < text.size() && text[end] == '"' && end > open + 1 && text[open + 1] >= 'A' && text[open + 1] <= 'Z') {
                words.insert(text.substr(open + 1, end - open - 1));
                open = end;  // the closing quote opens nothing
            }
        }
    }
    return words;
}

// Returns the .cpp files whose names begin with the prefix, as paths relative to the source
// directory. Their order is that of the directory and does not matter, as the words end up in a
// set.
std::vector<std::string> Matching(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSourceDir + "/" + folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".cpp") files.push_back(folder + "/" + name);
    }
    return files;
}

// An empty page stops the check with one failure instead of reporting every word as missing.
void ExpectOnPage(const std::string& page, const std::set<std::string>& words) {
    const std::string text = Page(page);
    ASSERT_FALSE(text.empty()) << page;
    for (const std::string& word : words) EXPECT_TRUE(HasWord(text, word)) << word << " is not in docs/" << page;
}

struct ReaderPage {
    const char* name;
    const char* page;
    std::vector<std::string> files;  // sources whose quoted words the page must hold
};

class ReaderPageTest : public testing::TestWithParam<ReaderPage> {};

TEST_P(ReaderPageTest, EveryWordOfTheReaderIsOnItsPage) {
    const ReaderPage& c = GetParam();
    const std::set<std::string> words = QuotedWords(c.files);
    // Guards against a test that passes because the scan found next to nothing, for example after
    // the keyword strings have moved to another file.
    EXPECT_GE(words.size(), 5u);
    ExpectOnPage(c.page, words);
}

// The scene_text_ readers are found by their prefix, so a new one is covered without a change
// here. The two other readers do not share the prefix and are named by hand; if one is renamed,
// QuotedWords reports it as missing.
std::vector<std::string> SceneReaderFiles() {
    std::vector<std::string> files = Matching("src/scene", "scene_text_");
    files.push_back("src/scene/scene_build.cpp");
    files.push_back("src/scene/max_mesh_read.cpp");
    return files;
}

// A new reader source must be added to its row, or its words go unchecked. The first field becomes
// part of the test's name, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderPageTest,
    testing::Values(
        ReaderPage{"Script", "script.md", {"src/script/script_parser.cpp", "src/script/script_tokenizer.cpp"}},
        ReaderPage{"Shaders", "shaders.md",
                   {"src/render/shader_words.cpp", "src/render/shader_parser.cpp", "src/render/shader_pass_parser.cpp"}},
        ReaderPage{"Scenes", "scenes.md", SceneReaderFiles()},
        ReaderPage{"Texts", "texts.md", {"src/fx/text_table.cpp", "src/fx/font_glyphs.cpp"}},
        ReaderPage{"EffectCommands", "effects.md",
                   {"src/fx/effect.cpp", "src/fx/scene_command.cpp", "src/fx/filter_effect.cpp",
                    "src/fx/filter_effect_command.cpp", "src/render/deformers.cpp", "src/fx/image_sequence_effect.cpp",
                    "src/fx/text_effect.cpp", "src/fx/font_effect.cpp", "src/fx/music_track_effect.cpp",
                    "src/fx/voxel_effect.cpp"}}),
    [](const testing::TestParamInfo<ReaderPage>& info) { return std::string(info.param.name); });

TEST(DocsTest, EveryScriptKeywordIsOnTheScriptPage) {
    std::set<std::string> words;
    // Asks the parser for its keywords directly, so this check does not depend on how they are
    // written in the source, as the scan for quoted words does.
    for (int32_t i = 0; i < ScriptParser::KeywordCount(); ++i) words.insert(ScriptParser::KeywordAt(i));
    EXPECT_GE(words.size(), 20u);
    ExpectOnPage("script.md", words);
}

TEST(DocsTest, EveryShaderWordIsOnTheShadersPage) {
    std::set<std::string> words;
    // Walks every list of shader words and joins them into one set, so a word that stands in
    // several lists is looked up once.
    for (size_t l = 0; l < kShaderWordListCount; ++l) {
        for (size_t i = 0; i < kShaderWordLists[l]->count; ++i) words.insert(kShaderWordLists[l]->words[i].word);
    }
    EXPECT_GE(words.size(), 40u);
    ExpectOnPage("shaders.md", words);
}

// "ESCENA_00" to "ESCENA_31" are one family: the page names the family's first and last, so
// it holds the name's letters followed by digits.
bool HasFamily(const std::string& text, const char* name) {
    // Cuts the digits off the end, so "ESCENA_17" becomes "ESCENA_", and any place where this
    // starts a word and a digit follows, such as "ESCENA_00", is enough.
    std::string family = name;
    while (!family.empty() && family.back() >= '0' && family.back() <= '9') family.pop_back();
    for (size_t at = text.find(family); at != std::string::npos; at = text.find(family, at + 1)) {
        const size_t end = at + family.size();
        const bool left = at == 0 || !IsWordByte(text[at - 1]);
        if (left && end < text.size() && text[end] >= '0' && text[end] <= '9') return true;
    }
    return false;
}

// Reads up to the first blank or the end, so a syntax row that is empty or starts with a blank
// gives an empty word, which IsKeyword turns down.
std::string FirstWord(const char* syntax) {
    std::string word;
    for (const char* p = syntax; *p && *p != ' '; ++p) word += *p;
    return word;
}

// Tells a literal word from other beginnings of a help row: a first word with a small letter or a
// bracket in it is not looked up on the page.
bool IsKeyword(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

TEST(DocsTest, EveryEffectAndTheFirstWordOfEachHelpRowAreOnTheEffectsPage) {
    // Called before the registry is used, here and in the other tests of this file that look up
    // effects.
    LinkEffectInstances();
    const std::string text = Page("effects.md");
    int effects = 0;
    for (Effect* e = EffectRegistry::Program().First(); e; e = e->next, ++effects) {
        // Either the effect's own name or another numbered member of its family is enough.
        EXPECT_TRUE(HasWord(text, e->name) || HasFamily(text, e->name)) << e->name;
        const HelpEntry* table = nullptr;
        // The first pass takes the load table and the second the command table, so both go through
        // the same checks.
        for (int pass = 0; pass < 2; ++pass) {
            const int32_t count = pass == 0 ? e->GetLoadHelp(&table) : e->GetCommandHelp(&table);
            // An effect that hands back one of the shared base tables has no rows of its own to
            // look for.
            if (table == kBaseLoadHelp || table == kBaseCommandHelp) continue;
            for (int32_t i = 0; i < count; ++i) {
                const std::string word = FirstWord(table[i].syntax);
                if (IsKeyword(word)) {
                    EXPECT_TRUE(HasWord(text, word)) << e->name << ": " << word;
                }
            }
        }
    }
    // Guards against a registry that is empty or only partly filled, with which the loop would
    // prove little.
    EXPECT_GE(effects, 80);
}

TEST(DocsTest, TheFogEntryGivesTheDepthOfADistance) {
    const std::string text = Page("effects.md");
    // With n = 1 and f = 1000 the formula gives 1.001 * 0.9 = 0.9009 at distance 10 and 1.001 *
    // 0.99 = 0.991 at 100, the two numbers of the FOG line looked for next.
    EXPECT_NE(text.find("z(d) = (f / (f - n)) * (1 - n / d)"), std::string::npos);
    EXPECT_NE(text.find("FOG ON 0.9009 0.991"), std::string::npos);
}

// The worked fog examples of the pages, against the engine's own projection.
struct FogDepthCase {
    float nearZ;
    float farZ;
    float distance;
    float depth;  // as the pages print it
};

class FogDepthTest : public testing::TestWithParam<FogDepthCase> {};

TEST_P(FogDepthTest, TheDocumentedDepthIsWhereTheProjectionPutsThatDistance) {
    const FogDepthCase& c = GetParam();
    const Matrix4 p = Matrix4::Projection(60.0f, 4.0f / 3.0f, c.nearZ, c.farZ);
    // A point straight ahead at view depth d, as a row vector (0, 0, d, 1).
    const float z = c.distance * p.m[2][2] + p.m[3][2];
    // With x and y zero, only the last two rows of the matrix contribute. Dividing z by w gives
    // the depth: for n = 10, f = 500 and d = 50 it should be 500 / 490 * (1 - 10 / 50) = 0.8163.
    const float w = c.distance * p.m[2][3] + p.m[3][3];
    EXPECT_NEAR(z / w, c.depth, 5e-4f);
    char printed[16];
    // Brings the number into the form used on the page: four decimals with the zeros at the end
    // removed, so 0.991 is first printed as "0.9910" and then cut to "0.991". The cutting stops at
    // the decimal point at the latest.
    snprintf(printed, sizeof printed, "%.4f", static_cast<double>(c.depth));
    std::string digits = printed;
    while (digits.back() == '0') digits.pop_back();
    EXPECT_TRUE(HasWord(Page("effects.md"), digits)) << digits;
}

INSTANTIATE_TEST_SUITE_P(Examples, FogDepthTest,
                         testing::Values(FogDepthCase{1.0f, 1000.0f, 10.0f, 0.9009f},
                                         FogDepthCase{1.0f, 1000.0f, 100.0f, 0.991f},
                                         FogDepthCase{10.0f, 500.0f, 50.0f, 0.8163f},
                                         FogDepthCase{10.0f, 500.0f, 200.0f, 0.9694f}));

// The topic is pasted into a shell command line, so an empty one runs plain "help".
RunResult Help(const std::string& topic) { return RunCommand(TessalyBinary() + " help " + topic + " 2>&1"); }

struct HelpTopicCase {
    const char* topic;
    const char* page;
};

class HelpTopicTest : public testing::TestWithParam<HelpTopicCase> {};

TEST_P(HelpTopicTest, PrintsItsPageWordForWord) {
    const RunResult r = Help(GetParam().topic);
    EXPECT_EQ(r.status, 0) << r.output;
    // The output includes stderr, so a single warning beside the page makes this fail.
    EXPECT_EQ(r.output, Page(GetParam().page));
}

// The last case shows that a topic may be typed in capitals. The index in the test name keeps it
// apart from "script" even where case is ignored.
INSTANTIATE_TEST_SUITE_P(Topics, HelpTopicTest,
                         testing::Values(HelpTopicCase{"script", "script.md"}, HelpTopicCase{"effects", "effects.md"},
                                         HelpTopicCase{"shaders", "shaders.md"}, HelpTopicCase{"scenes", "scenes.md"},
                                         HelpTopicCase{"texts", "texts.md"}, HelpTopicCase{"SCRIPT", "script.md"}),
                         [](const testing::TestParamInfo<HelpTopicCase>& info) {
                             return std::string(info.param.topic) + "_" + std::to_string(info.index);
                         });

TEST(DocsTest, HelpAloneListsTheTopics) {
    const RunResult r = Help("");
    EXPECT_EQ(r.status, 0) << r.output;
    // EFFECT stands for the name of an effect. It is matched as a whole word with its case, so the
    // topic "effects" does not satisfy it.
    for (const char* topic : {"script", "effects", "shaders", "scenes", "texts", "EFFECT"}) {
        EXPECT_TRUE(HasWord(r.output, topic)) << topic << "\n" << r.output;
    }
}

TEST(DocsTest, AnUnknownTopicFailsWithOneLineNamingTheTopics) {
    const RunResult r = Help("nonsense");
    EXPECT_EQ(r.status, 1) << r.output;
    // The first line break being the last character means exactly one line. Empty output would
    // pass here, as both sides are then npos, but it fails the next check.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    EXPECT_NE(r.output.find("nonsense"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("shaders"), std::string::npos) << r.output;
}

// Each line of a description, as the help prints it under its syntax.
std::vector<std::string> DescriptionLines(const char* description) {
    // Begins with one line, so an empty description gives one empty line and not none. "a\r\nb"
    // gives "a" and "b"; a line break at the end adds an empty line, which is found in any output.
    std::vector<std::string> lines(1);
    for (const char* p = description; *p; ++p) {
        if (*p == '\r') continue;
        if (*p == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += *p;
        }
    }
    return lines;
}

// typed is what goes on the command line, while name is the registered spelling, used for the
// registry lookup and expected in the output.
struct HelpEffectCase {
    const char* typed;
    const char* name;
    const char* kind;
};

class HelpEffectTest : public testing::TestWithParam<HelpEffectCase> {};

TEST_P(HelpEffectTest, PrintsTheKindAndEveryRowOfItsTables) {
    const HelpEffectCase& c = GetParam();
    LinkEffectInstances();
    Effect* effect = EffectRegistry::Program().Find(c.name);
    ASSERT_NE(effect, nullptr);
    const RunResult r = Help(c.typed);
    ASSERT_EQ(r.status, 0) << r.output;
    // The heading must be the very first thing printed, and it shows the registered name even when
    // the topic was typed in small letters, as with "escena_31".
    EXPECT_EQ(r.output.rfind(std::string(c.name) + ": " + c.kind + " effect\n", 0), 0u) << r.output;
    const HelpEntry* table = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t count = pass == 0 ? effect->GetLoadHelp(&table) : effect->GetCommandHelp(&table);
        if (table == kBaseLoadHelp || table == kBaseCommandHelp) continue;
        for (int32_t i = 0; i < count; ++i) {
            // The blanks before and the line break after make the syntax match as a full row and
            // not as the beginning of a longer one. The order of rows is not checked here.
            EXPECT_NE(r.output.find("  " + std::string(table[i].syntax) + "\n"), std::string::npos) << table[i].syntax;
            for (const std::string& line : DescriptionLines(table[i].description)) {
                EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
            }
        }
    }
}

// The test names are made from the registered name, so two cases for the same effect would clash.
INSTANTIATE_TEST_SUITE_P(Effects, HelpEffectTest,
                         testing::Values(HelpEffectCase{"ESCENA_00", "ESCENA_00", "scene"},
                                         HelpEffectCase{"escena_31", "ESCENA_31", "scene"},
                                         HelpEffectCase{"FILTER", "FILTER", "filter"},
                                         HelpEffectCase{"Image_03", "IMAGE_03", "image sequence"},
                                         HelpEffectCase{"TEXT_00", "TEXT_00", "text"},
                                         HelpEffectCase{"FONT_03", "FONT_03", "font"},
                                         HelpEffectCase{"VOXEL", "VOXEL", "voxel"},
                                         HelpEffectCase{"MP301", "MP301", "music track"},
                                         HelpEffectCase{"TRACK04", "TRACK04", "music track"}),
                         [](const testing::TestParamInfo<HelpEffectCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DocsTest, TheSceneEffectHelpShowsEveryCommandRow) {
    LinkEffectInstances();
    Effect* scene = EffectRegistry::Program().Find("ESCENA_00");
    ASSERT_NE(scene, nullptr);
    const HelpEntry* table = nullptr;
    const int32_t count = scene->GetCommandHelp(&table);
    ASSERT_GT(count, 0);
    // With the shared base table the rows below would say nothing about the scene effect itself.
    ASSERT_NE(table, kBaseCommandHelp);
    const RunResult r = Help("ESCENA_00");
    ASSERT_EQ(r.status, 0) << r.output;
    // The search for rows starts at this heading, so text printed above it cannot stand in for a
    // command row.
    const size_t commands = r.output.find("FXCOMMAND commands:\n");
    ASSERT_NE(commands, std::string::npos) << r.output;
    size_t at = commands;
    for (int32_t i = 0; i < count; ++i) {
        // Looks for the syntax with its description directly below, indented by six blanks, from
        // the place of the previous row on.
        const size_t found = r.output.find("  " + std::string(table[i].syntax) + "\n      " + table[i].description, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << table[i].syntax << "\n" << r.output;
        // After a miss the position stays where it was, so one missing row does not make the rows
        // after it fail as well.
        if (found != std::string::npos) at = found;
    }
}

}  // namespace
