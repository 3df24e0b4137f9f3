/*
 * Checks how TextTable turns a file of TEXT records into ordered items, what it reports or cuts on
 * the way, and what is left in the table after a load or reload fails. The fixture makes a scratch
 * tree current, and the tests write their source text there, load it by relative path and look the
 * records up by id. Records are compared in a compact string form, and errors through a message
 * list that a captured sink fills. The table, the message sink, the list and the start-up
 * extension are shared by the whole process, so SetUp and TearDown put them back around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/temp_tree.h"
#include "fx/text_table.h"
#include "platform/base/error_box.h"
#include "platform/base/setup_settings.h"

namespace {

// The sink is a plain function pointer and cannot carry a fixture, so the list is a static. It
// outlives a test, which is why SetUp clears it.
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

int CaptureMessage(const char*, const char* text) {
    Messages().push_back(text);
    return 1;
}

// A scratch demo directory made current, with the message sink captured.
class TextTableTest : public testing::Test {
protected:
    // Entering the tree is what makes the relative paths given to TextTable land in it. The
    // extension is set again for each test because one of them changes it to .alt.
    void SetUp() override {
        tree_.emplace();
        root_ = tree_->Root();
        tree_->MakeDirectory("data/texts");
        tree_->Enter();
        FileSystem::Init();
        Messages().clear();
        SetMessageSink(CaptureMessage);
        SetupSettings.textExtension = ".txt";
    }

    // Records left in the table would still be found by the next test, so they are released here.
    // The tree goes last, once the file system has been shut down.
    void TearDown() override {
        TextTable::Release();
        SetMessageSink(nullptr);
        FileSystem::Shutdown();
        tree_.reset();
    }

    // Replaces the one source file and returns the result of the load. The stream is a temporary
    // that closes at the end of its statement, so the text is fully on disk before Load opens it.
    int LoadTexts(const std::string& text) {
        std::ofstream(root_ / "data" / "texts" / "text.txt", std::ios::binary) << text;
        return TextTable::Load("data/texts/text.txt");
    }

    // Optional so that the directory is created in SetUp and removed at a chosen point of
    // TearDown, not with the fixture object.
    std::optional<TempTree> tree_;
    std::filesystem::path root_;
};

// The items of a record in a compact form: characters quoted, | for a break, #RRGGBB.
std::string Items(const TextRecord& record) {
    std::string out;
    char color[16];
    for (const auto& item : record.items) {
        if (!out.empty()) out += ' ';
        switch (item->kind) {
            case kTextCharacters: out += '"' + item->characters + '"'; break;
            case kTextLineBreak: out += '|'; break;
            case kTextColor:
                // At least six digits are printed, so a colour with bits set above the low 24
                // gives a longer string and fails the comparison.
                snprintf(color, sizeof color, "#%06X", item->color);
                out += color;
                break;
        }
    }
    return out;
}

// Characters is the expected characterCount, to which breaks and colours add nothing: HELLO and
// WORLD! give 5 + 6 = 11. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits and underscores.
struct ItemsCase {
    const char* name;
    const char* data;     // inside <DATA>
    const char* items;
    int characters;
};

// Components scale to 0..255 and drop the fraction: 0.5 gives 127.5, kept as 127, or 7F. A string
// in a colour still takes up its place and reads as zero, so the two numbers after it stay green
// and blue.
const ItemsCase kItemsCases[] = {
    {"strings_breaks_and_colours", "\"HELLO\" <BR></BR> <COLOR>1.0 0.5 0.0</COLOR> \"WORLD!\"",
     "\"HELLO\" | #FF7F00 \"WORLD!\"", 11},
    {"other_tag_writes_its_name", "<ABC></ABC> \"x\"", "\"ABC\" \"x\"", 4},
    {"bare_numbers_carry_no_text", "12 \"A\" 3.5", "\"A\"", 1},
    {"colour_missing_components_are_zero", "<COLOR>1.0</COLOR>", "#FF0000", 0},
    {"colour_integers_read_as_their_value", "<COLOR>1 0.0 1</COLOR>", "#FF00FF", 0},
    {"colour_strings_count_as_missing", "<COLOR>\"1.0\" 1.0 1.0</COLOR>", "#00FFFF", 0},
    {"colour_out_of_range_is_clamped", "<COLOR>2.0 -1.0 1.0e30</COLOR>", "#FF00FF", 0},
    {"empty_data", "", "", 0},
};

class TextItemsTest : public TextTableTest, public testing::WithParamInterface<ItemsCase> {};

TEST_P(TextItemsTest, ReadsDataItemsInOrder) {
    const ItemsCase& c = GetParam();
    ASSERT_EQ(LoadTexts(std::string("<TEXT><ID>\"T\"</ID><DATA>") + c.data + "</DATA></TEXT>"), 0);
    const TextRecord* record = TextTable::Find("T");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Items(*record), c.items);
    EXPECT_EQ(record->characterCount, c.characters);
    // Odd but readable data, such as a short colour or an unknown tag, is accepted without a
    // message.
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, TextItemsTest, testing::ValuesIn(kItemsCases),
                         [](const testing::TestParamInfo<ItemsCase>& info) { return info.param.name; });

// One colour in two spellings, both of which must give the same items.
struct ColourNumbersCase {
    const char* name;
    const char* withPoint;  // inside <COLOR>
    const char* withoutPoint;
    const char* items;
};

// A colour written with or without a '.' is the same colour.
const ColourNumbersCase kColourNumbersCases[] = {
    {"white", "1.0 1.0 1.0", "1 1 1", "#FFFFFF"},
    {"green", "0.0 1.0 0.0", "0 1 0", "#00FF00"},
    {"mixed_kinds", "1.0 0.0 1.0", "1 0.0 1", "#FF00FF"},
    {"beyond_one_is_clamped", "2.0 -1.0 0.0", "2 -1 0", "#FF0000"},
    {"missing_components_are_zero", "1.0", "1", "#FF0000"},
};

class ColourNumbersTest : public TextTableTest, public testing::WithParamInterface<ColourNumbersCase> {};

TEST_P(ColourNumbersTest, ReadsTheSameWithOrWithoutAPoint) {
    const ColourNumbersCase& c = GetParam();
    // Both spellings are loaded under the same id, so the record is looked up anew after each
    // load.
    for (const char* rgb : {c.withPoint, c.withoutPoint}) {
        ASSERT_EQ(LoadTexts(std::string("<TEXT><ID>\"T\"</ID><DATA><COLOR>") + rgb + "</COLOR></DATA></TEXT>"), 0);
        const TextRecord* record = TextTable::Find("T");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Items(*record), c.items) << rgb;
    }
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, ColourNumbersTest, testing::ValuesIn(kColourNumbersCases),
                         [](const testing::TestParamInfo<ColourNumbersCase>& info) { return info.param.name; });

TEST_F(TextTableTest, FindsTheFirstOfTwoEqualIdsExactly) {
    ASSERT_EQ(LoadTexts("<TEXT><ID>\"A B\"</ID><DATA>\"first\"</DATA></TEXT>"
                        "<TEXT><ID>\"A B\"</ID><DATA>\"second\"</DATA></TEXT>"
                        "<OTHER><ID>\"X\"</ID></OTHER>"
                        "<TEXT><ID>\"lower\"</ID></TEXT>"),
              0);
    // Both records with the equal id are stored and counted, and Find settles on the earlier one.
    // OTHER is no text even though it has an ID, hence 3 and not 4.
    EXPECT_EQ(TextTable::Count(), 3);
    const TextRecord* record = TextTable::Find("A B");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Items(*record), "\"first\"");
    EXPECT_EQ(TextTable::Find("X"), nullptr);
    EXPECT_EQ(TextTable::Find("LOWER"), nullptr);
    ASSERT_NE(TextTable::Find("lower"), nullptr);
    // A record without DATA is still found, with an empty list of items.
    EXPECT_TRUE(TextTable::Find("lower")->items.empty());
}

// A missing ID costs only that record: the load still returns 0 and goes on to the next one.
TEST_F(TextTableTest, TextWithoutIdIsReportedAndSkipped) {
    ASSERT_EQ(LoadTexts("<TEXT><DATA>\"lost\"</DATA></TEXT><TEXT><ID>\"KEPT\"</ID></TEXT>"), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "El texto tiene que tener <ID>\"nombretexto\"</ID>");
    EXPECT_EQ(TextTable::Count(), 1);
    EXPECT_NE(TextTable::Find("KEPT"), nullptr);
}

// Only text.alt exists, yet the path passed in ends in .txt. Both FileExists and Load must
// therefore swap the extension for the one in SetupSettings.
TEST_F(TextTableTest, ReadsTheStemWithTheStartUpExtension) {
    std::ofstream(root_ / "data" / "texts" / "text.alt", std::ios::binary)
        << "<TEXT><ID>\"ALT\"</ID></TEXT>";
    SetupSettings.textExtension = ".alt";
    EXPECT_TRUE(TextTable::FileExists("data/texts/text.txt"));
    ASSERT_EQ(TextTable::Load("data/texts/text.txt"), 0);
    EXPECT_NE(TextTable::Find("ALT"), nullptr);
}

// The first load gives the table something to lose. The second file lacks its closing TEXT tag,
// and Load then drops the old records as well, where Reload would keep them.
TEST_F(TextTableTest, FailuresLeaveAnEmptyTable) {
    ASSERT_EQ(LoadTexts("<TEXT><ID>\"OLD\"</ID></TEXT>"), 0);
    EXPECT_EQ(LoadTexts("<TEXT><ID>\"BROKEN\"</ID>"), -1);
    EXPECT_EQ(TextTable::Count(), 0);
    EXPECT_EQ(TextTable::Find("OLD"), nullptr);

    std::filesystem::remove(root_ / "data" / "texts" / "text.txt");
    EXPECT_FALSE(TextTable::FileExists("data/texts/text.txt"));
    EXPECT_EQ(TextTable::Load("data/texts/text.txt"), -1);
    EXPECT_EQ(TextTable::Find(nullptr), nullptr);
}

// Texts around the cap: the runs of characters, as DATA holds them, the items kept and whether
// the text was cut with its message.
struct CapCase {
    const char* name;
    // The count given with a '|' is ignored: each such entry writes exactly one break.
    std::vector<std::pair<char, int>> runs;  // a run of n copies of one character; '|' a break
    std::string items;                        // the items kept, runs shown as their length
    bool cut;
};

std::string Repeated(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// An int, so that std::min(total, kCap) sees two arguments of one type.
const int kCap = kMaxTextCharacters;

class TextCapTest : public TextTableTest, public testing::WithParamInterface<CapCase> {};

// Builds DATA from the runs while adding up the uncut total, which the message must quote. For
// runs of 10, kCap and 5 that total is kCap + 15, while characterCount stops at kCap.
TEST_P(TextCapTest, KeepsAtMostTheCapOfCharacters) {
    const CapCase& c = GetParam();
    std::string data;
    int total = 0;
    for (const auto& [character, count] : c.runs) {
        if (character == '|') {
            data += "<BR></BR>";
        } else {
            data += '"' + Repeated(character, count) + '"';
            total += count;
        }
    }
    ASSERT_EQ(LoadTexts("<TEXT><ID>\"T\"</ID><DATA>" + data + "</DATA></TEXT><TEXT><ID>\"NEXT\"</ID></TEXT>"), 0);
    const TextRecord* record = TextTable::Find("T");
    ASSERT_NE(record, nullptr);
    std::string items;
    for (const auto& item : record->items) {
        if (!items.empty()) items += ' ';
        items += item->kind == kTextLineBreak ? std::string("|") : std::to_string(item->characters.size());
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(record->characterCount, std::min(total, kCap));
    if (c.cut) {
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "text T has " + std::to_string(total) + " characters: only the first " +
                                     std::to_string(kCap) + " are shown");
    } else {
        // The streamed index is evaluated only if the expectation fails, which is when the list
        // has an element.
        EXPECT_TRUE(Messages().empty()) << Messages()[0];
    }
    EXPECT_NE(TextTable::Find("NEXT"), nullptr) << "the texts after it are read";
}

// A break after exactly kCap characters is kept, since it is not a character itself. Once a run is
// cut, everything behind it goes too: in the third case the second run keeps kCap - 10, and the
// break and the C run that follow are dropped.
INSTANTIATE_TEST_SUITE_P(
    Caps, TextCapTest,
    testing::Values(CapCase{"exactly_the_cap", {{'A', kCap}, {'|', 0}}, std::to_string(kCap) + " |", false},
                    CapCase{"one_over_in_one_run", {{'A', kCap + 1}}, std::to_string(kCap), true},
                    CapCase{"cut_inside_the_second_run", {{'A', 10}, {'|', 0}, {'B', kCap}, {'|', 0}, {'C', 5}},
                            "10 | " + std::to_string(kCap - 10), true},
                    CapCase{"a_megabyte_run", {{'A', 1 << 20}}, std::to_string(kCap), true}),
    [](const testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Reloading while text effects run: the records are replaced only by a file that reads whole,
// and every replacement or release bumps the generation the effects look up again by.
TEST_F(TextTableTest, ReloadReplacesTheRecordsAndBumpsTheGeneration) {
    ASSERT_EQ(LoadTexts("<TEXT><ID>\"A\"</ID><DATA>\"one\"</DATA></TEXT>"), 0);
    // Generations are compared only for being different, so the tests do not depend on the size of
    // the step.
    const uint32_t loaded = TextTable::Generation();
    std::ofstream("data/texts/text.txt") << "<TEXT><ID>\"B\"</ID><DATA>\"two\"</DATA></TEXT>";
    EXPECT_EQ(TextTable::Reload("data/texts/text.txt"), 0);
    EXPECT_EQ(TextTable::Find("A"), nullptr);
    ASSERT_NE(TextTable::Find("B"), nullptr);
    EXPECT_EQ(TextTable::Find("B")->items[0]->characters, "two");
    EXPECT_NE(TextTable::Generation(), loaded);
    const uint32_t reloaded = TextTable::Generation();
    TextTable::Release();
    // Release has to change the generation as well, or a user holding a record pointer would not
    // notice that the record is gone.
    EXPECT_NE(TextTable::Generation(), reloaded);
}

TEST_F(TextTableTest, ReloadOfAFileThatDoesNotReadKeepsTheRecords) {
    ASSERT_EQ(LoadTexts("<TEXT><ID>\"A\"</ID><DATA>\"one\"</DATA></TEXT>"), 0);
    const TextRecord* record = TextTable::Find("A");
    const uint32_t generation = TextTable::Generation();
    // Two ways to fail, in this order: the file ends inside a string, then it is removed
    // altogether.
    for (const char* broken : {"<TEXT><ID>\"B\"</ID><DATA>\"unfinished", ""}) {
        if (broken[0] != '\0') {
            std::ofstream("data/texts/text.txt") << broken;
        } else {
            std::filesystem::remove("data/texts/text.txt");
        }
        EXPECT_EQ(TextTable::Reload("data/texts/text.txt"), -1) << broken;
        // Compared by address, not by content: pointers that running effects hold must stay valid
        // after a failed reload, and since the generation is unchanged nothing tells them to look
        // up again.
        EXPECT_EQ(TextTable::Find("A"), record);
        EXPECT_EQ(TextTable::Generation(), generation);
    }
}

}  // namespace
