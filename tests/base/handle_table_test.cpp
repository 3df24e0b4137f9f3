/*
 * Tests a table that hands out integer indices and keeps its used entries on a linked list.
 * UsedValues follows that list from First until Next gives -1, so the expected vectors check link
 * order as well as content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/handle_table.h"

namespace {

std::vector<int> UsedValues(const HandleTable<int>& table) {
    std::vector<int> values;
    for (int32_t i = table.First(); i != -1; i = table.Next(i)) values.push_back(*table.Get(i));
    return values;
}

// A full table grows by its present capacity, going 1, 2, 4, 8, and entries keep their index and
// value across each growth.
TEST(HandleTable, GrowsByItsCapacityAndKeepsIndices) {
    HandleTable<int> table(1);
    EXPECT_EQ(table.Capacity(), 1);
    EXPECT_EQ(table.Add(10), 0);
    EXPECT_EQ(table.Add(11), 1);  // grows to 2
    EXPECT_EQ(table.Capacity(), 2);
    EXPECT_EQ(table.Add(12), 2);  // grows to 4
    EXPECT_EQ(table.Capacity(), 4);
    EXPECT_EQ(table.Add(13), 3);
    EXPECT_EQ(table.Add(14), 4);  // grows to 8
    EXPECT_EQ(table.Capacity(), 8);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*table.Get(i), 10 + i);
    EXPECT_EQ(table.Count(), 5);
}

TEST(HandleTable, RemovedEntryIsReusedFirst) {
    HandleTable<int> table(1);
    for (int i = 0; i < 4; ++i) table.Add(i);
    EXPECT_TRUE(table.Remove(1));
    EXPECT_TRUE(table.Remove(3));
    // The last freed entry sits at the front of the free list.
    EXPECT_EQ(table.Add(30), 3);
    EXPECT_EQ(table.Add(10), 1);
    // Both adds took freed entries, so the full table of four did not grow.
    EXPECT_EQ(table.Capacity(), 4);
    // Reused entries join the end of the used list.
    EXPECT_EQ(UsedValues(table), (std::vector<int>{0, 2, 30, 10}));
}

TEST(HandleTable, LookupsRefuseFreeAndOutOfRangeIndices) {
    HandleTable<int> table(1);
    const int32_t a = table.Add(5);
    EXPECT_EQ(table.Get(-1), nullptr);
    // Beyond the capacity of 1, unlike the freed index further down, which is in range but unused.
    EXPECT_EQ(table.Get(7), nullptr);
    EXPECT_FALSE(table.Remove(-1));
    EXPECT_TRUE(table.Remove(a));
    EXPECT_EQ(table.Get(a), nullptr);
    EXPECT_FALSE(table.Remove(a));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.First(), -1);
    EXPECT_EQ(table.Last(), -1);
}

TEST(HandleTable, FrontLinkingListsNewestFirst) {
    HandleTable<int> table(1, HandleLink::Front);
    table.Add(1);
    table.Add(2);
    const int32_t three = table.Add(3);
    EXPECT_EQ(UsedValues(table), (std::vector<int>{3, 2, 1}));
    table.Remove(three);
    EXPECT_EQ(UsedValues(table), (std::vector<int>{2, 1}));
    // Index 0 holds the value 1, the oldest entry and so the tail here. Its removal must leave 2
    // as both first and last.
    table.Remove(0);
    EXPECT_EQ(UsedValues(table), (std::vector<int>{2}));
    EXPECT_EQ(table.First(), table.Last());
}

TEST(HandleTable, OwnedPayloadsAreReleasedOnRemoveAndGrowth) {
    auto counter = std::make_shared<int>(0);
    HandleTable<std::shared_ptr<int>> table(1);
    for (int i = 0; i < 9; ++i) table.Add(counter);  // several growths copy entries
    // Nine stored copies plus the local pointer. Copies left behind in outgrown storage would
    // raise the count.
    EXPECT_EQ(counter.use_count(), 10);
    table.Remove(4);
    EXPECT_EQ(counter.use_count(), 9);
    table.Clear();
    EXPECT_EQ(counter.use_count(), 1);
    EXPECT_EQ(table.Count(), 0);
}

}  // namespace
