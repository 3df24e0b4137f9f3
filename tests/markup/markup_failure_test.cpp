// Why a markup text is rejected: the kind of failure and a reason naming the tag and line.

#include <gtest/gtest.h>

#include <string>

#include "markup/markup.h"

namespace {

// The texts are std::string because the long-name case builds its own at run time.
struct RejectCase {
    const char* name;
    std::string text;
    std::string reason;
};

// Lines count from 1, and an unclosed tag is reported by the line it opened on, not the line where
// the text ended. The last case has a name of 300 letters, of which the reason quotes the first
// 40.
std::vector<RejectCase> RejectCases() {
    return {
        {"TagNeverClosed", "<SCENE>\n<MESH>\n</MESH>\n", "<SCENE> of line 1 is not closed at the end of the text"},
        {"InnermostOpenTagNamed", "<A>\n<B>\n1 2\n", "<B> of line 2 is not closed at the end of the text"},
        {"WrongClosingTag", "<A>\n\n</B>", "closing tag </B> on line 3 does not close <A> of line 1"},
        {"ClosingTagWithNothingOpen", "<A></A>\n</A>", "closing tag </A> on line 2 with no tag open"},
        {"StringNeverClosed", "<A>\n\"open", "unreadable text on line 2 inside <A> of line 1"},
        {"LongTagNameCut", "<" + std::string(300, 'N') + ">",
         "<" + std::string(40, 'N') + "> of line 1 is not closed at the end of the text"},
    };
}

class MarkupRejectTest : public testing::TestWithParam<RejectCase> {};

// The reason is compared whole, so any change of wording fails here. The root must be null even
// when tags were read before the error.
TEST_P(MarkupRejectTest, SaysWhereTheTextWentWrong) {
    MarkupDocument document;
    EXPECT_EQ(document.Parse(GetParam().text.c_str()), -1);
    EXPECT_EQ(document.Failure(), MarkupFailure::Rejected);
    EXPECT_EQ(std::string(document.FailureReason()), GetParam().reason);
    EXPECT_EQ(document.Root(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupRejectTest, testing::ValuesIn(RejectCases()),
                         [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// One document is used for both parses: the first has to fail and leave a reason, or there would
// be nothing for the second to clear.
TEST(MarkupFailure, ASuccessClearsTheLastReason) {
    MarkupDocument document;
    ASSERT_EQ(document.Parse("<A>"), -1);
    ASSERT_EQ(document.Parse("<A></A>"), 0);
    EXPECT_EQ(document.Failure(), MarkupFailure::None);
    EXPECT_STREQ(document.FailureReason(), "");
}

}  // namespace
