/*
 * Checks the two things the table knows about a key: whether it is down now, and a latched press.
 * The release sets the latch, and the first WasPressed that sees it clears it again. Each test
 * sends its events to a table of its own.
 */
#include "fx/key_table.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTableTest, APressCountsWhenTheKeyIsReleased) {
    KeyTable keys;
    keys.OnKeyDown(kKeyEscape, 0);
    EXPECT_TRUE(keys.IsDown(kKeyEscape));
    EXPECT_FALSE(keys.WasPressed(kKeyEscape));  // held, not yet released
    keys.OnKeyUp(kKeyEscape, 0);
    EXPECT_FALSE(keys.IsDown(kKeyEscape));
    EXPECT_TRUE(keys.WasPressed(kKeyEscape));
    EXPECT_FALSE(keys.WasPressed(kKeyEscape));  // consumed
}

TEST(KeyTableTest, TwoPressesBetweenChecksLatchOnce) {
    KeyTable keys;
    for (int i = 0; i < 2; ++i) {
        keys.OnKeyDown(kKeyF1, 0);
        keys.OnKeyUp(kKeyF1, 0);
    }
    EXPECT_TRUE(keys.WasPressed(kKeyF1));
    EXPECT_FALSE(keys.WasPressed(kKeyF1));
}

TEST(KeyTableTest, SystemKeysCountAndKeysAreIndependent) {
    KeyTable keys;
    // A release latches a press even with no key-down before it, and also when the second argument
    // is not 0.
    keys.OnKeyUp(kKeySpace, 1);
    EXPECT_FALSE(keys.WasPressed(kKeyEscape));
    EXPECT_TRUE(keys.WasPressed(kKeySpace));
}

TEST(KeyTableTest, KeysOutsideTheTableAreIgnored) {
    KeyTable keys;
    keys.OnKeyDown(256, 0);
    keys.OnKeyUp(256, 0);
    keys.OnKeyUp(0xFFFFFFFFu, 0);
    EXPECT_FALSE(keys.WasPressed(256));
    EXPECT_FALSE(keys.WasPressed(0xFFFFFFFFu));
    EXPECT_FALSE(keys.IsDown(256));
    // 255 is the last key the table holds; 256 above is the first one outside it.
    keys.OnKeyUp(255, 0);
    EXPECT_TRUE(keys.WasPressed(255));
}

TEST(KeyTableTest, ClearForgetsDownAndLatchedKeys) {
    KeyTable keys;
    keys.OnKeyDown(65, 0);
    keys.OnKeyUp(kKeyEscape, 0);
    keys.Clear();
    EXPECT_FALSE(keys.IsDown(65));
    EXPECT_FALSE(keys.WasPressed(kKeyEscape));
}

}  // namespace
