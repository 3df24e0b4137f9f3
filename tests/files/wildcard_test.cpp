#include <gtest/gtest.h>

#include "files/disk_listing.h"
#include "files/wildcard.h"

namespace {

struct MatchCase {
    const char* name;
    const char* pattern;
    bool package;   // the package listing's match
    bool disk;      // the disk listing's match
};

const MatchCase kMatchCases[] = {
    {"data/shaders/a.txt", "*.txt", true, true},
    {"data/shaders/a.txt", "*", true, true},
    {"", "*", true, true},
    {"a.txt", "a.txt", true, true},
    {"a.txt", "?.txt", true, true},
    {"ab.txt", "?.txt", false, false},
    // '*' stops at the first '.', so a second dot fails the package match.
    {"a.b.txt", "*.txt", false, true},
    {"data/shad.ers/a.txt", "*.txt", false, true},
    // A name that ends first matches the package pattern.
    {"ab", "abc", true, false},
    {"a", "*.txt", true, false},
    {"data/shaders/sub/", "*.txt", true, false},
    {"abc", "ab", false, false},
    {"a.tga", "*.txt", false, false},
    // The package match counts case; the disk match does not.
    {"A.TXT", "*.txt", false, true},
    {"a.txt", "*.TXT", false, true},
    {"abc.txt", "a*c.txt", true, true},
    {"abXc.txt", "a*c.txt", true, true},
    {"abcc.txt", "a*c.txt", false, true},
};

class MatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, PackageMatch) {
    EXPECT_EQ(WildcardMatch(GetParam().name, GetParam().pattern), GetParam().package);
}

TEST_P(MatchTest, DiskMatch) {
    EXPECT_EQ(DiskPatternMatch(GetParam().name, GetParam().pattern), GetParam().disk);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchTest, testing::ValuesIn(kMatchCases));

TEST(MatchTest, NullNeverMatches) {
    EXPECT_FALSE(WildcardMatch(nullptr, "*"));
    EXPECT_FALSE(WildcardMatch("a", nullptr));
    EXPECT_FALSE(DiskPatternMatch(nullptr, "*"));
    EXPECT_FALSE(DiskPatternMatch("a", nullptr));
}

}  // namespace
