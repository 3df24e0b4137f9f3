/*
 * Checks that the list of active effects keeps them in the order they were added, and that adding,
 * removing and clearing leave its links and its tail usable. The fixture gives each test a fresh
 * list and three effects. Names walks the nodes from First through next, so a test can compare the
 * whole order with a row of strings.
 */
#include "fx/active_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/effect_registry.h"
#include "recording_effect.h"

namespace {

std::vector<std::string> Names(const ActiveList& list) {
    std::vector<std::string> names;
    for (const ActiveNode* n = list.First(); n; n = n->next) names.push_back(n->effect->name);
    return names;
}

using V = std::vector<std::string>;

class ActiveListTest : public ::testing::Test {
protected:
    EffectRegistry registry;
    // The null log makes these effects record nothing; the tests use only their addresses and
    // names. The registry stands above them because members are built in declaration order and the
    // effects need it in their constructors.
    RecordingEffect a{"A", registry, nullptr}, b{"B", registry, nullptr}, c{"C", registry, nullptr};
    ActiveList list;
};

TEST_F(ActiveListTest, KeepsStartOrder) {
    EXPECT_EQ(list.First(), nullptr);
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(Names(list), (V{"A", "B", "C"}));
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ActiveListTest, AddingAnActiveEffectMovesItToTheEnd) {
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Add(&a);
    EXPECT_EQ(Names(list), (V{"B", "C", "A"}));
    // Adding the effect that is already last is a case of its own: the order stays B, C, A and no
    // duplicate appears.
    list.Add(&a);
    EXPECT_EQ(Names(list), (V{"B", "C", "A"}));
    list.Add(&c);
    EXPECT_EQ(Names(list), (V{"B", "A", "C"}));
}

TEST_F(ActiveListTest, RemoveUnlinksHeadMiddleAndTail) {
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Remove(&b);
    EXPECT_EQ(Names(list), (V{"A", "C"}));
    list.Remove(&c);
    EXPECT_EQ(Names(list), (V{"A"}));
    list.Add(&b);  // the tail must have moved back to A
    EXPECT_EQ(Names(list), (V{"A", "B"}));
    list.Remove(&a);
    EXPECT_EQ(Names(list), (V{"B"}));
    list.Remove(&b);
    EXPECT_EQ(list.First(), nullptr);
    list.Add(&c);
    EXPECT_EQ(Names(list), (V{"C"}));
}

TEST_F(ActiveListTest, RemovingAnAbsentEffectChangesNothing) {
    list.Remove(&a);
    list.Add(&b);
    // The first removal met an empty list; this one meets a list that holds only another effect.
    list.Remove(&a);
    EXPECT_EQ(Names(list), (V{"B"}));
    EXPECT_FALSE(list.Contains(&a));
    EXPECT_TRUE(list.Contains(&b));
}

TEST_F(ActiveListTest, ClearEmptiesAndTheListIsUsableAgain) {
    list.Add(&a);
    list.Add(&b);
    list.Clear();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    list.Add(&c);
    list.Add(&a);
    EXPECT_EQ(Names(list), (V{"C", "A"}));
}

}  // namespace
