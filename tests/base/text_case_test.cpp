/*
 * Checks the ASCII case helpers byte by byte, under a UTF-8 locale, in place and in comparisons.
 * The tests share no state except the process locale, which one of them changes and puts back.
 */
#include "platform/base/text_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Only a-z and A-Z fold: punctuation beside the letter ranges and every byte from 0x80 up stay.
TEST(TextCaseTest, FoldsAsciiLettersOnly) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool lower = b >= 'a' && b <= 'z';
        const bool upper = b >= 'A' && b <= 'Z';
        // The cases lie 32 apart: 'a' is 97 and 'A' is 65. The byte number is printed on failure,
        // as many of these characters are unprintable.
        EXPECT_EQ(UpperAscii(c), lower ? static_cast<char>(b - 32) : c) << b;
        EXPECT_EQ(LowerAscii(c), upper ? static_cast<char>(b + 32) : c) << b;
    }
}

TEST(TextCaseTest, FoldingDoesNotFollowTheLocale) {
    const char* const previous = setlocale(LC_CTYPE, nullptr);
    // Copied, because a later setlocale may overwrite the string it returned earlier.
    const std::string saved = previous ? previous : "C";
    setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(UpperCased("m\xe9lange"), "M\xe9LANGE");
    EXPECT_EQ(LowerCased("\xc9T\xc9"), "\xc9t\xc9");
    setlocale(LC_CTYPE, saved.c_str());
}

TEST(TextCaseTest, InPlaceFoldsUpToTheTerminator) {
    // The terminator is at index 18, so text[19] is the 'x' behind it; a fold that ran over the
    // whole array would make it 'X'.
    char text[] = "data/Scenes/a1.txt\0xy";
    UpperCaseInPlace(text);
    EXPECT_STREQ(text, "DATA/SCENES/A1.TXT");
    EXPECT_EQ(text[19], 'x');
    LowerCaseInPlace(text);
    EXPECT_STREQ(text, "data/scenes/a1.txt");
}

struct CompareCase {
    const char* a;
    const char* b;
    bool equal;
};

TEST(TextCaseTest, EqualsIgnoringCase) {
    // '[' and '{', '@' and '`', and 0xC9 and 0xE9 each differ by just 0x20, as a letter's two
    // cases do, so a comparison that merely ignored that bit would call them equal.
    const CompareCase cases[] = {
        {"script.txt", "SCRIPT.TXT", true}, {"Data", "dATA", true},   {"", "", true},
        {"data", "dat", false},             {"dat", "data", false},   {"a[", "A{", false},
        {"\xe9", "\xc9", false},            {"@", "`", false},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsIgnoringCase(std::string_view(c.a), std::string_view(c.b)), c.equal) << c.a << " / " << c.b;
    }
}

// The key side is taken as folded already: a lower-case key never matches.
TEST(TextCaseTest, EqualsUpperCasedFoldsTheTextOnly) {
    EXPECT_TRUE(EqualsUpperCased("SKY01", "sky01"));
    EXPECT_TRUE(EqualsUpperCased("SKY01", "SKY01"));
    EXPECT_FALSE(EqualsUpperCased("sky01", "sky01"));
    // A key that is only the beginning of the text is no match.
    EXPECT_FALSE(EqualsUpperCased("SKY0", "sky01"));
}

}  // namespace
