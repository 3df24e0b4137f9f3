/*
 * Checks the text-to-number helpers against C library habits: leading blanks are skipped, trailing
 * characters end the number, and unreadable or null text gives zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/base/number_text.h"

namespace {

struct IntCase {
    const char* text;
    int32_t value;
};

// Values out of range clamp instead of wrapping, so 99999999999 gives 2147483647.
TEST(NumberTextTest, ReadsLikeAtoiWithClampedExtremes) {
    const IntCase cases[] = {{"3", 3},         {"  -7", -7},        {"12abc", 12},
                             {"abc", 0},       {"", 0},             {"+5", 5},
                             {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
    for (const IntCase& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
    EXPECT_EQ(TextToInt(nullptr), 0);
}

TEST(NumberTextTest, ReadsFloatsLikeAtof) {
    EXPECT_FLOAT_EQ(TextToFloat("2.5"), 2.5f);
    EXPECT_FLOAT_EQ(TextToFloat(" 10"), 10.0f);
    EXPECT_FLOAT_EQ(TextToFloat("WAIT"), 0.0f);
    EXPECT_FLOAT_EQ(TextToFloat("1.5S"), 1.5f);
    EXPECT_FLOAT_EQ(TextToFloat(nullptr), 0.0f);
}

TEST(NumberTextTest, ReadsUnsignedLikeScanf) {
    const char* end = nullptr;
    EXPECT_EQ(TextToUnsigned(" 42 7", &end), 42u);
    EXPECT_STREQ(end, " 7");
    // A minus sign wraps modulo 2^32, and the end pointer is optional.
    EXPECT_EQ(TextToUnsigned("-1", nullptr), 0xFFFFFFFFu);
    const char* text = "X";
    EXPECT_EQ(TextToUnsigned(text, &end), 0u);
    // When no digits are read, end stays at the start of the text.
    EXPECT_EQ(end, text);
}

}  // namespace
