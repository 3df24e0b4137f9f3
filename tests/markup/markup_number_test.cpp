// A number is read as the kind its reader wants, whichever kind the text wrote.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "markup/markup.h"

namespace {

// When isNumber is false, asInt and asFloat are not looked at.
struct NumberCase {
    const char* name;
    const char* text;  // the one value inside <A></A>
    bool isNumber;
    int32_t asInt;
    float asFloat;
};

// Written with a '.' or without: an integer reader gets the whole part (toward zero, saturated),
// a float reader the value.
const NumberCase kNumberCases[] = {
    {.name = "IntegerAsFloatIsItsValue", .text = "3", .isNumber = true, .asInt = 3, .asFloat = 3.0f},
    {.name = "NegativeIntegerAsFloat", .text = "-3", .isNumber = true, .asInt = -3, .asFloat = -3.0f},
    {.name = "ZeroEitherWay", .text = "0", .isNumber = true, .asInt = 0, .asFloat = 0.0f},
    {.name = "LoneMinusIsZero", .text = "-", .isNumber = true, .asInt = 0, .asFloat = 0.0f},
    {.name = "WholeFloatAsInteger", .text = "2.0", .isNumber = true, .asInt = 2, .asFloat = 2.0f},
    {.name = "FractionTruncatesTowardZero", .text = "2.75", .isNumber = true, .asInt = 2, .asFloat = 2.75f},
    {.name = "NegativeFractionTruncatesTowardZero", .text = "-2.75", .isNumber = true, .asInt = -2, .asFloat = -2.75f},
    {.name = "SmallNegativeFractionIsZero", .text = "-.5", .isNumber = true, .asInt = 0, .asFloat = -0.5f},
    {.name = "LargeIntegerRoundsToTheNearestFloat", .text = "16777217", .isNumber = true, .asInt = 16777217,
     .asFloat = 16777216.0f},
    {.name = "IntegerBeyondRangeIsClampedFirst", .text = "99999999999", .isNumber = true, .asInt = INT32_MAX,
     .asFloat = 2147483648.0f},
    {.name = "FloatBeyondRangeSaturates", .text = "99999999999.0", .isNumber = true, .asInt = INT32_MAX,
     .asFloat = 99999999999.0f},
    {.name = "NegativeFloatBeyondRangeSaturates", .text = "-99999999999.0", .isNumber = true, .asInt = INT32_MIN,
     .asFloat = -99999999999.0f},
    {.name = "StringIsNoNumber", .text = "\"3\"", .isNumber = false, .asInt = 0, .asFloat = 0.0f},
    {.name = "TagIsNoNumber", .text = "<B>3</B>", .isNumber = false, .asInt = 0, .asFloat = 0.0f},
};

class MarkupNumberTest : public testing::TestWithParam<NumberCase> {};

// Each text is parsed once, and the same node is then read through both NodeInt and NodeFloat, so
// a conversion cannot depend on parsing the text again.
TEST_P(MarkupNumberTest, ReadsTheValueAsEitherKind) {
    const NumberCase& c = GetParam();
    MarkupDocument document;
    ASSERT_EQ(document.Parse(("<A>" + std::string(c.text) + "</A>").c_str()), 0);
    // The root is a holder above the text's own tags: its first child is <A>, and the first child
    // of that is the value. at() throws if either is absent, instead of reading past the end.
    const MarkupNode& value = *document.Root()->children.at(0)->children.at(0);

    // Neither start value is the expected result of a case, so a reader that writes its output
    // despite returning false is noticed.
    constexpr int32_t kUntouched = 12345;
    int32_t asInt = kUntouched;
    float asFloat = 0.125f;
    EXPECT_EQ(NodeInt(value, &asInt), c.isNumber);
    EXPECT_EQ(NodeFloat(value, &asFloat), c.isNumber);
    if (c.isNumber) {
        EXPECT_EQ(asInt, c.asInt);
        // Exact comparison is intended. 16777217 needs 25 bits and a float holds 24, so it becomes
        // 16777216. 99999999999 is first clamped to 2147483647, which then rounds to 2147483648;
        // written with .0 it is never clamped for a float reader.
        EXPECT_EQ(asFloat, c.asFloat);
    } else {
        EXPECT_EQ(asInt, kUntouched);
        EXPECT_EQ(asFloat, 0.125f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupNumberTest, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// A number of the kind the reader wants is its cell, bit for bit.
TEST(MarkupNumber, TheSameKindIsTheCellItself) {
    MarkupDocument document;
    ASSERT_EQ(document.Parse("<A>0.1 -0.0 -2147483648 2147483647</A>"), 0);
    const MarkupNode& tag = *document.Root()->children.at(0);
    float f = 1.0f;
    ASSERT_TRUE(NodeFloat(*tag.children[0], &f));
    // 0.1 has no exact binary form, so the bytes are compared with the stored cell and not with a
    // literal.
    EXPECT_EQ(memcmp(&f, &tag.children[0]->floatValue, sizeof f), 0);
    ASSERT_TRUE(NodeFloat(*tag.children[1], &f));
    // -0.0 compares equal to 0.0, so only the sign bit can show that the minus survived.
    EXPECT_TRUE(std::signbit(f));
    int32_t i = 0;
    // Both ends of the range would expose a detour: 2147483647 does not survive a trip through
    // float, and 2147483648 clamped before the minus is applied would give -2147483647.
    ASSERT_TRUE(NodeInt(*tag.children[2], &i));
    EXPECT_EQ(i, INT32_MIN);
    ASSERT_TRUE(NodeInt(*tag.children[3], &i));
    EXPECT_EQ(i, INT32_MAX);
}

// A bare number outside any tag parses, but it becomes a child of the root. The root itself must
// be refused by both readers, with the 7s left as they were.
TEST(MarkupNumber, TheRootIsNoNumber) {
    MarkupDocument document;
    ASSERT_EQ(document.Parse("1"), 0);
    int32_t i = 7;
    float f = 7.0f;
    EXPECT_FALSE(NodeInt(*document.Root(), &i));
    EXPECT_FALSE(NodeFloat(*document.Root(), &f));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 7.0f);
}

}  // namespace
