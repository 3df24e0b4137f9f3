// The out-of-memory helpers with operator new refusing: a refusal is a null or a false, never an
// exception, and a container that could not grow keeps what it held.

#include "platform/base/try_allocate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failing_new.h"

namespace {

struct Node {
    int value;
    Node* next;
};

TEST(TryAllocate, GivesTheBlockOrNull) {
    const std::unique_ptr<int[]> block = TryAllocate<int>(16);
    ASSERT_NE(block, nullptr);
    block[15] = 7;
    const FailingFrom refuse(0);
    EXPECT_EQ(TryAllocate<int>(16), nullptr);
    EXPECT_EQ(TryAllocateZeroed<int>(16), nullptr);
    EXPECT_EQ(TryMake<Node>(1, nullptr), nullptr);
}

TEST(TryAllocate, ZeroedBlocksAndMadeObjectsHoldTheirValues) {
    const std::unique_ptr<bool[]> flags = TryAllocateZeroed<bool>(64);
    ASSERT_NE(flags, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_FALSE(flags[i]);
    const std::unique_ptr<Node> node = TryMake<Node>(5, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, 5);
    EXPECT_EQ(node->next, nullptr);
}

TEST(TryResize, ARefusedGrowthLeavesTheContainerAsItWas) {
    std::vector<int> numbers = {1, 2, 3};
    std::string text = "abc";
    {
        const FailingFrom refuse(0);
        EXPECT_FALSE(TryResize(&numbers, 1000));
        EXPECT_FALSE(TryResize(&text, 1000));
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(text, "abc");
    ASSERT_TRUE(TryResize(&numbers, 5));
    EXPECT_EQ(numbers.size(), 5u);
}

}  // namespace
