// A filtered parse keeps only the tags its filter accepts (and what they hold), and accepts or
// rejects a text exactly as the full parse does.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "markup/markup.h"

namespace {

// Writes a tag as its name with the children in parentheses. The root takes the default branch and
// returns its children bare, so "K(1) 5" means two top-level nodes.
std::string Dump(const MarkupNode& node) {
    std::string out;
    char number[64];
    switch (node.kind) {
        case MarkupKind::Tag:
            out = std::string(node.text) + "(";
            break;
        case MarkupKind::Int:
            snprintf(number, sizeof number, "%d", node.intValue);
            return number;
        case MarkupKind::Float:
            snprintf(number, sizeof number, "f%g", node.floatValue);
            return number;
        case MarkupKind::String:
            return "\"" + std::string(node.text) + "\"";
        default:
            break;
    }
    for (size_t i = 0; i < node.children.size(); ++i) out += (i ? " " : "") + Dump(*node.children[i]);
    return node.kind == MarkupKind::Tag ? out + ")" : out;
}

// Top-level tags named K, and inside them only tags named K at the next level; deeper, all.
bool KeepK(const char* name, size_t length, size_t depth) {
    // Depth counts from 0 at the top level. In <K><X>1</X><K><Y>2</Y></K></K>, X at depth 1 is
    // dropped, while Y at depth 2 is kept although it is not named K.
    return depth >= 2 || std::string_view(name, length) == "K";
}

struct FilterCase {
    const char* name;
    const char* text;
    int result;
    const char* kept;  // the filtered tree when accepted
};

// A lexer error rejects the text only while a tag is open, even a left-out one. With nothing open
// it ends the reading and keeps what came before, so the <K>2</K> after <> is never seen.
const FilterCase kCases[] = {
    {"KeepsAcceptedTagsAndTheirValues", "<K>1 2.5 \"s\"</K> <X>3</X>", 0, "K(1 f2.5 \"s\")"},
    {"DropsOtherTagsAtTheSecondLevel", "<K><X>1</X><K><Y>2 <Z>3</Z></Y></K> 4</K>", 0, "K(K(Y(2 Z(3))) 4)"},
    {"DropsEverythingInsideALeftOutTag", "<X><K>1</K></X> 5", 0, "5"},
    {"MismatchInsideALeftOutTagRejects", "<K></K><X><A></B></X>", -1, ""},
    {"UnclosedLeftOutTagRejects", "<K></K><X>", -1, ""},
    {"EmptyCloseClosesALeftOutTag", "<X><A></></> <K>7</K>", 0, "K(7)"},
    {"LexerErrorInsideALeftOutTagRejects", "<X>1.2.3</X><K></K>", -1, ""},
    {"LexerErrorAtTheTopEndsTheText", "<K>1</K> <> <K>2</K>", 0, "K(1)"},
    {"CloseWithNothingOpenRejects", "<K></K></X>", -1, ""},
};

class MarkupFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(MarkupFilterTest, KeepsWhatTheFilterAcceptsAndJudgesTheTextAsAFullParse) {
    const FilterCase& c = GetParam();
    MarkupDocument full;
    MarkupDocument filtered;
    // The full parse is held to the same expected result, which ties acceptance by the two parses
    // together. A rejected text must leave no partial tree behind.
    EXPECT_EQ(full.Parse(c.text), c.result);
    ASSERT_EQ(filtered.Parse(c.text, KeepK), c.result);
    if (c.result == 0) {
        EXPECT_EQ(Dump(*filtered.Root()), c.kept);
    } else {
        EXPECT_EQ(filtered.Root(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupFilterTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

}  // namespace
