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
