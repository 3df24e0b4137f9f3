#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_system.h"
#include "files/read_limits.h"
#include "files/temp_tree.h"
#include "markup/markup.h"
#include "platform/base/error_box.h"

namespace {

constexpr size_t kCap = kMarkupReadLimit.bytes;

int DropMessage(const char* /*caption*/, const char* /*text*/) { return 1; }

// Markup files over the cap, as loose files and as package members that claim to be, next to
// ones of the same text that fit.
class MarkupLimitTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string members = " data/claims_4gb.txt=4026531840:8 data/claims_cap.txt=8:8";
        ASSERT_EQ(tree.Run("python3 '" TESSALY_ZIP_BOMB_SCRIPT "' data.dat" + members), 0);
        tree.Write("data/loose_over_cap.txt", "<A>1</A>");
        std::filesystem::resize_file(tree.Path("data/loose_over_cap.txt"), kCap + 1);
        tree.Write("data/loose_small.txt", "<A>1</A>");
        tree.Enter();
        FileSystem::Init();
        ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
        SetMessageSink(DropMessage);
    }
    void TearDown() override {
        SetMessageSink(nullptr);
        FileSystem::Shutdown();
    }

    TempTree tree;
};

TEST_F(MarkupLimitTest, AFileOverTheCapIsNotLoaded) {
    const struct {
        const char* name;
        const char* path;
        int result;
    } cases[] = {
        {.name = "a member claiming 4 GB", .path = "data/claims_4gb.txt", .result = -1},
        {.name = "a loose file one byte over the cap", .path = "data/loose_over_cap.txt", .result = -1},
        {.name = "a member of its true size", .path = "data/claims_cap.txt", .result = 0},
        {.name = "a small loose file", .path = "data/loose_small.txt", .result = 0},
    };
    for (const auto& c : cases) {
        MarkupDocument document;
        EXPECT_EQ(document.LoadFile(c.path), c.result) << c.name;
        if (c.result == 0) {
            ASSERT_NE(document.Root(), nullptr) << c.name;
            EXPECT_NE(document.Root()->FindChild("A"), nullptr) << c.name;
        }
    }
}

}  // namespace

namespace {

// A document builds at most so many items, so a dense text within the file cap cannot take
// gigabytes; items a filtered parse leaves out cost nothing and count for nothing.
TEST(MarkupNodeLimit, ATextOfMoreItemsThanTheLimitIsRejected) {
    MarkupDocument::SetNodeLimit(10);
    struct Case {
        const char* text;
        bool filterKeepsOnlyA;
        bool accepted;
    };
    const Case cases[] = {
        {"<A>1 2 3 4 5 6 7 8 9</A>", false, true},              // ten items: the tag and nine numbers
        {"<A>1 2 3 4 5 6 7 8 9 10</A>", false, false},          // eleven
        {"<A>\"a\" \"b\" <B>1 2 3 4 5 6 7</B></A>", false, false},  // strings and tags count too
        {"<A>1</A><B>1 2 3 4 5 6 7 8 9 10 11 12</B>", true, true},  // <B> is not built
    };
    for (const Case& c : cases) {
        MarkupDocument document;
        const MarkupTagFilter onlyA = [](const char* name, size_t length, size_t) {
            return length == 1 && name[0] == 'A';
        };
        const int result = document.Parse(c.text, c.filterKeepsOnlyA ? onlyA : nullptr);
        EXPECT_EQ(result == 0, c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(document.Failure(), MarkupFailure::Rejected) << c.text;
            EXPECT_NE(std::string(document.FailureReason()).find("more than 10 tags, strings and numbers (at line 1)"),
                      std::string::npos)
                << document.FailureReason();
            EXPECT_EQ(document.Root(), nullptr);
        }
    }
    MarkupDocument::SetNodeLimit(MarkupDocument::kMaxNodes);
}

}  // namespace
