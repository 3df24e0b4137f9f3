/*
 * Checks how script text is cut into upper-case words, one read at a time. A read asks either for
 * the next word or for the rest of the line, and the mix of the two matters, since a rest-of-line
 * read must not run into the following command. The table covers separators, comments, nested
 * brackets and the end of the text. Two further tests check that words are cut inside the caller's
 * buffer and that each is reported with its line. The tokenizer writes to the text, so the tests
 * pass it writable memory.
 */
#include "script/script_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One read: with or without the rest-of-line flag, and the word expected ("<null>" = end).
struct Read {
    bool restOfLine;
    const char* word;
};

// Stands in for a null result, so that the end of the text stays distinct from an empty rest of
// line, which is "".
constexpr const char* kEnd = "<null>";

struct TokenCase {
    const char* name;
    const char* text;
    std::vector<Read> reads;
};

class ScriptTokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ScriptTokenizerTest, CutsTheExpectedWords) {
    const TokenCase& c = GetParam();
    // A copy, because the tokenizer changes case and writes terminators in place, which a string
    // literal does not allow.
    std::string buffer(c.text);
    ScriptTokenizer tokenizer(buffer.data());
    for (size_t i = 0; i < c.reads.size(); ++i) {
        const char* word = tokenizer.Next(c.reads[i].restOfLine);
        EXPECT_STREQ(word ? word : kEnd, c.reads[i].word) << "read " << i;
        if (word) {
            // Words point into the buffer and are not separate copies, so they live as long as it
            // does. The end itself is allowed, as an empty word may point at the final zero.
            EXPECT_TRUE(word >= buffer.data() && word <= buffer.data() + buffer.size());
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; }

// For the rest of a line, leading blanks are skipped, inner and trailing ones stay, and the line
// end is cut. A comment or bracket block is skipped at the start but a comment further on is kept
// as text: "// note" gives "", "file // note" gives "FILE // NOTE". At a line end the result is ""
// and NEXT is still there for the following read; at the end of the text it is null.
const TokenCase kCases[] = {
    {"WordsAreUpperCased", "fxStart escena_00\n", {{false, "FXSTART"}, {false, "ESCENA_00"}, {false, kEnd}}},
    {"OnlyLettersChangeCase", "a-z_9.txt \xe9t\xe9", {{false, "A-Z_9.TXT"}, {false, "\xe9T\xe9"}, {false, kEnd}}},
    {"BlanksTabsAndLineEndsSeparate", " \t\r\nWAIT\t2\r\n\r\nDUMP", {{false, "WAIT"}, {false, "2"}, {false, "DUMP"}, {false, kEnd}}},
    {"EmptyText", "", {{false, kEnd}, {true, kEnd}}},
    {"OnlyBlanks", " \r\n\t ", {{false, kEnd}}},
    {"CommentsAreSkipped", "// intro\nDUMP // trailing note\n//last", {{false, "DUMP"}, {false, kEnd}}},
    {"SlashesInsideAWordBelongToIt", "A//B data/x", {{false, "A//B"}, {false, "DATA/X"}, {false, kEnd}}},
    {"SingleSlashIsAWord", "/ X", {{false, "/"}, {false, "X"}}},
    {"BracketBlocksAreSkipped", "[ note ]DUMP [a [b\n] c\n]WAIT", {{false, "DUMP"}, {false, "WAIT"}, {false, kEnd}}},
    {"UnclosedBracketRunsToTheEnd", "DUMP [ never [closed]", {{false, "DUMP"}, {false, kEnd}}},
    {"ClosingBracketAloneIsAWord", "] x", {{false, "]"}, {false, "X"}}},
    {"BracketInsideAWordBelongsToIt", "A[1] B", {{false, "A[1]"}, {false, "B"}}},
    {"RestOfLineKeepsInnerBlanks", "FXLOAD E  scene one\tx \r\nNEXT",
     {{false, "FXLOAD"}, {false, "E"}, {true, "SCENE ONE\tX "}, {false, "NEXT"}, {false, kEnd}}},
    {"RestOfLineKeepsComments", "FXLOAD E file // note\nNEXT",
     {{false, "FXLOAD"}, {false, "E"}, {true, "FILE // NOTE"}, {false, "NEXT"}}},
    {"RestOfLineAfterBlankAtLineEnd", "FXLOAD E \nNEXT",
     {{false, "FXLOAD"}, {false, "E"}, {true, ""}, {false, "NEXT"}}},
    {"RestOfLineAfterCarriageReturn", "FXLOAD E\r\nNEXT",
     {{false, "FXLOAD"}, {false, "E"}, {true, ""}, {false, "NEXT"}}},
    {"RestOfLineAfterLineFeed", "FXLOAD E\nNEXT",
     {{false, "FXLOAD"}, {false, "E"}, {true, ""}, {false, "NEXT"}}},
    {"RestOfLineThatIsOnlyAComment", "FXLOAD E // note\nNEXT",
     {{false, "FXLOAD"}, {false, "E"}, {true, ""}, {false, "NEXT"}}},
    {"RestOfLineSkipsALeadingBracketBlock", "FXLOAD E [x] y z\nN",
     {{false, "FXLOAD"}, {false, "E"}, {true, "Y Z"}, {false, "N"}}},
    {"RestOfLineAtTheEnd", "FXLOAD E", {{false, "FXLOAD"}, {false, "E"}, {true, kEnd}}},
    {"RestOfLineRunsToTheEnd", "FXLOAD E a b", {{false, "FXLOAD"}, {false, "E"}, {true, "A B"}, {false, kEnd}}},
    {"WordBeforeTheEnd", "WAIT", {{false, "WAIT"}, {false, kEnd}, {true, kEnd}}},
};

INSTANTIATE_TEST_SUITE_P(Texts, ScriptTokenizerTest, ::testing::ValuesIn(kCases), CaseName);

TEST(ScriptTokenizerTest, CutsWordsInPlace) {
    char text[] = "ab cd\nef";
    ScriptTokenizer tokenizer(text);
    // Words start at offsets 0, 3 and 6 of the original text, so nothing is moved.
    EXPECT_EQ(tokenizer.Next(false), text);
    EXPECT_EQ(tokenizer.Next(false), text + 3);
    EXPECT_EQ(tokenizer.Next(false), text + 6);
    // Compares all 9 bytes: the blank at 2 and the line feed at 5 have become zeros, and the last
    // byte is the array's own terminator.
    EXPECT_EQ(std::string(text, sizeof text), std::string("AB\0CD\0EF\0", 9));
}

// The line each word starts on, counted over comments, brackets, CR LF line ends and empty
// rest-of-line reads, as messages about a command name it.
TEST(ScriptTokenizerTest, KnowsTheLineOfEachWord) {
    struct LineRead {
        bool restOfLine;
        const char* word;
        int line;
    };
    const LineRead reads[] = {
        {false, "FXSTART", 2}, {false, "A", 2},  {false, "WAIT", 6},  {false, "1", 6},
        {false, "FXLOAD", 7},  {false, "B", 7},  {true, "", 7},       {false, "SYNCTIME", 9},
        {false, "2", 9},       {false, "FXLOAD", 10}, {false, "C", 10}, {true, "D E", 10},
        {false, "DUMP", 11},
    };
    std::string text =
        "// a note\r\nfxstart a\r\n[ a block\r\n over [two] lines\r\n]\r\nwait 1 // why\r\nfxload b\r\n\r\n"
        "synctime\t2\r\nfxload c d e\r\ndump";
    ScriptTokenizer tokenizer(text.data());
    for (const LineRead& r : reads) {
        const char* word = tokenizer.Next(r.restOfLine);
        ASSERT_NE(word, nullptr) << r.word;
        EXPECT_STREQ(word, r.word);
        // Line() refers to the word just returned, so it is read before the next call to Next.
        EXPECT_EQ(tokenizer.Line(), r.line) << r.word;
    }
    EXPECT_EQ(tokenizer.Next(false), nullptr);
}

}  // namespace
