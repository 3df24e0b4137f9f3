/*
 * Checks the message boxes through a replaceable sink. CaptureSink records each caption and text
 * in g_shown, which the fixture empties before a test; its TearDown puts the default output back.
 * The stderr test stands outside the fixture because it needs that default.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/error_box.h"

namespace {

struct Shown {
    std::string caption;
    std::string text;
};
std::vector<Shown> g_shown;

int CaptureSink(const char* caption, const char* text) {
    // Copies both texts into strings, so the pointers need not outlive the call.
    g_shown.push_back({caption, text});
    return 1;
}

class ErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_shown.clear();
        SetMessageSink(CaptureSink);
    }
    void TearDown() override { SetMessageSink(nullptr); }
};

TEST_F(ErrorBoxTest, FormatsLikePrintfUnderCaptionError) {
    EXPECT_EQ(ErrorBox("%s : %s", "ESCENA_00", "Error loading"), 1);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].caption, "ERROR");
    EXPECT_EQ(g_shown[0].text, "ESCENA_00 : Error loading");
}

TEST_F(ErrorBoxTest, CutsOverlongTextAt4095Characters) {
    const std::string longText(10000, 'x');
    ErrorBox("File not found %s", longText.c_str());
    ASSERT_EQ(g_shown.size(), 1u);
    // The 15-character prefix leaves room for 4080 of the 10000 x's.
    EXPECT_EQ(g_shown[0].text.size(), 4095u);
    EXPECT_EQ(g_shown[0].text.substr(0, 15), "File not found ");
}

TEST_F(ErrorBoxTest, PlainBoxKeepsItsCaption) {
    MessageBox("Error", "SmAppInit() Failed");
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].caption, "Error");
    EXPECT_EQ(g_shown[0].text, "SmAppInit() Failed");
}

TEST(ErrorBoxStderr, WritesOneLinePerMessage) {
    SetMessageSink(nullptr);
    testing::internal::CaptureStderr();
    // This message brings its own newline and the next has none, yet each must end in exactly one.
    ErrorBox("%s\n", "Error parsing script. Quitting");
    ErrorBox("%s : %s", "FXSTART", "Unexpected script command");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Error parsing script. Quitting\nERROR: FXSTART : Unexpected script command\n");
}

}  // namespace
