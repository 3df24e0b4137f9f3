/*
 * Checks the markup parser mostly by turning each parsed tree back into a short string and
 * comparing it with a literal. A table of texts drives the parse cases, and further tests cover
 * reparsing, very deep nesting, tag lookup on nodes and loading from disk. A result of 0 must come
 * with a tree and -1 with a null root, even when the document held a tree before. The disk tests
 * need the file system started on a scratch folder, which their fixture does before each test and
 * undoes afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "files/file_system.h"
#include "files/temp_tree.h"
#include "markup/markup.h"

namespace {

// A compact picture of a tree: tags as NAME(children), ints bare, floats with an 'f', strings
// quoted. The root's children are separated by blanks.
std::string Dump(const MarkupNode& node);

// The blank is written only once out holds text, so none leads or trails. This function and Dump
// call each other one level at a time, so they suit only shallow trees; the deep nesting test
// walks its tree in a loop instead.
std::string DumpChildren(const MarkupNode& node) {
    std::string out;
    for (const auto& child : node.children) {
        if (!out.empty()) out += ' ';
        out += Dump(*child);
    }
    return out;
}

std::string Dump(const MarkupNode& node) {
    char number[64];
    switch (node.kind) {
        case MarkupKind::Root:
            return DumpChildren(node);
        case MarkupKind::Tag:
            return std::string(node.text) + "(" + DumpChildren(node) + ")";
        case MarkupKind::Int:
            snprintf(number, sizeof number, "%d", node.intValue);
            return number;
        case MarkupKind::Float:
            // The 'f' keeps floats apart from ints: "1." dumps as f1, while "1" dumps as 1.
            // Infinity prints as inf, hence the finf in the table.
            snprintf(number, sizeof number, "f%g", node.floatValue);
            return number;
        case MarkupKind::String:
            return "\"" + std::string(node.text) + "\"";
    }
    return "?";
}

struct ParseCase {
    const char* text;
    int result;
    const char* tree;  // ignored when rejected
};

// Outside a tag, unfinished tags, open quotes and numbers with two dots are dropped, but inside an
// open tag they reject the whole text: 1.2.3 alone gives an empty tree, <A>1.2.3</A> gives -1.
// Unquoted letters are skipped even inside a tag, so Camera01 leaves 1. A minus inside a number
// ends it and loses the rest, so 1-2 gives 1.
const ParseCase kParseCases[] = {
    ParseCase{"", 0, ""},
    ParseCase{"  \t\r\n just some words here ", 0, ""},
    ParseCase{"<A> 1 2.5 -3 \"x y\" </A>", 0, "A(1 f2.5 -3 \"x y\")"},
    ParseCase{"<A>5</A>", 0, "A(5)"},
    ParseCase{"<A><B></A>", -1, ""},
    ParseCase{"<A><B></></>", 0, "A(B())"},
    ParseCase{"<A>", -1, ""},
    ParseCase{"</A>", -1, ""},
    ParseCase{"</>", -1, ""},
    ParseCase{"<A></A> <>", 0, "A()"},
    ParseCase{"<A></A> 7 <B", 0, "A() 7"},
    ParseCase{"<A></A> \"open", 0, "A()"},
    ParseCase{"<A> \"open </A>", -1, ""},
    ParseCase{"<A> <> </A>", -1, ""},
    ParseCase{"<A>1.2.3</A>", -1, ""},
    ParseCase{"1.2.3", 0, ""},
    ParseCase{"<A>-</A>", 0, "A(0)"},
    ParseCase{"<A>1.</A>", 0, "A(f1)"},
    ParseCase{"<A>-.5</A>", 0, "A(f-0.5)"},
    ParseCase{"<A>.5</A>", 0, "A(5)"},
    ParseCase{"<A>1-2</A>", 0, "A(1)"},
    ParseCase{"<A>1.5-2</A>", 0, "A(f1.5)"},
    ParseCase{"<NAME>Camera01</NAME>", 0, "NAME(1)"},
    ParseCase{"<NAME>\"Camera01\"</NAME>", 0, "NAME(\"Camera01\")"},
    ParseCase{"<A/A>", -1, ""},
    ParseCase{"<B><A/B>", 0, "B()"},
    ParseCase{"<A><B/A></B>", -1, ""},
    ParseCase{"<A><B>1</B/></A>", -1, ""},
    ParseCase{"<A B>\"x\"</A B>", 0, "A B(\"x\")"},
    ParseCase{"<A>\"line\none\"</A>", 0, "A(\"line\none\")"},
    ParseCase{"<A>\"\"</A>", 0, "A(\"\")"},
    ParseCase{"<mesh></mesh><MESH></MESH>", 0, "mesh() MESH()"},
    ParseCase{"<A><B>1</B><C>2</C></A><D></D>", 0, "A(B(1) C(2)) D()"},
    ParseCase{"<A>\x80\xff 3</A>", 0, "A(3)"},
    ParseCase{"a,b>c/d 4", 0, "4"},
    ParseCase{"<A", 0, ""},
    ParseCase{"<A></A", -1, ""},
    ParseCase{"<A></A><B", 0, "A()"},
    ParseCase{"<A><</A>", -1, ""},
    // Numbers beyond the cell's range saturate.
    ParseCase{"<A>99999999999</A>", 0, "A(2147483647)"},
    ParseCase{"<A>-99999999999</A>", 0, "A(-2147483648)"},
    ParseCase{"<A>2147483648 -2147483649 2147483647</A>", 0, "A(2147483647 -2147483648 2147483647)"},
    ParseCase{"<A>1000000000000000000000000000000000000000000000000.5</A>", 0, "A(finf)"},
    ParseCase{"<A>-1000000000000000000000000000000000000000000000000.5</A>", 0, "A(f-inf)"},
};

TEST(MarkupParse, BuildsTheExpectedTreeOrRejects) {
    for (const ParseCase& c : kParseCases) {
        // Names the text in each failure, since the expectations below let the loop run on to the
        // next row.
        SCOPED_TRACE(c.text);
        MarkupDocument doc;
        const int result = doc.Parse(c.text);
        EXPECT_EQ(result, c.result);
        // Tests the actual result, not the expected one, so a text that was wrongly rejected never
        // reaches the dereference of its null root.
        if (result != 0) {
            EXPECT_EQ(doc.Root(), nullptr);
            continue;
        }
        if (c.result != 0 || !doc.Root()) continue;
        EXPECT_EQ(doc.Root()->kind, MarkupKind::Root);
        EXPECT_EQ(Dump(*doc.Root()), c.tree);
    }
}

TEST(MarkupParse, ReparsingReplacesTheOldTree) {
    MarkupDocument doc;
    ASSERT_EQ(doc.Parse("<A>1</A>"), 0);
    ASSERT_EQ(doc.Parse("<B>2</B>"), 0);
    EXPECT_EQ(Dump(*doc.Root()), "B(2)");
    // A rejected text does not bring back the earlier tree: B(2) is gone as well.
    EXPECT_EQ(doc.Parse("<C>"), -1);
    EXPECT_EQ(doc.Root(), nullptr);
    doc.Clear();
    EXPECT_EQ(doc.Root(), nullptr);
}

// With one call per level, 200000 open tags could exhaust the stack. Each </> closes the innermost
// open tag without naming it.
TEST(MarkupParse, DeepNestingNeedsNoRecursion) {
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += "<a>";
    text += "1";
    for (int i = 0; i < kDepth; ++i) text += "</>";
    MarkupDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), 0);
    const MarkupNode* node = doc.Root();
    // The first step reaches the outermost tag and the last one the innermost, whose only child is
    // the int 1.
    for (int i = 0; i < kDepth; ++i) node = node->children[0].get();
    EXPECT_EQ(node->children[0]->intValue, 1);
}

TEST(MarkupNode, IsTagMatchesTagsByExactName) {
    MarkupDocument doc;
    ASSERT_EQ(doc.Parse("<MESH>\"MESH\" 3</MESH>"), 0);
    const MarkupNode& mesh = *doc.Root()->children[0];
    EXPECT_TRUE(mesh.IsTag("MESH"));
    EXPECT_FALSE(mesh.IsTag("mesh"));
    EXPECT_FALSE(mesh.IsTag("MES"));
    EXPECT_FALSE(mesh.children[0]->IsTag("MESH"));  // a string of the same text
    EXPECT_FALSE(mesh.children[1]->IsTag("3"));
    EXPECT_FALSE(doc.Root()->IsTag(""));
}

// S holds the string "ID", then X with a nested ID of 9, then the IDs 1 and 2. Getting 1 shows
// that the string and the nested tag are passed over and that the first of two equal names wins.
TEST(MarkupNode, FindChildReturnsTheFirstDirectTagOfThatName) {
    MarkupDocument doc;
    ASSERT_EQ(doc.Parse("<S>\"ID\" <X><ID>9</ID></X> <ID>1</ID> <ID>2</ID></S>"), 0);
    const MarkupNode& s = *doc.Root()->children[0];
    const MarkupNode* id = s.FindChild("ID");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->children[0]->intValue, 1);
    EXPECT_EQ(s.FindChild("id"), nullptr);
    EXPECT_EQ(s.FindChild("Y"), nullptr);
    EXPECT_EQ(doc.Root()->FindChild("ID"), nullptr);  // not searched below the direct children
}

class MarkupLoadFile : public testing::Test {
protected:
    void SetUp() override {
        dir_ = tree_.Root().string();
        FileSystem::Init();
        FileSystem::SetRoot(dir_.c_str());  // the scratch folder is the demo
    }
    void TearDown() override {
        FileSystem::Shutdown();
    }
    // Returns the full path of the file it wrote. Binary mode keeps the bytes as given, and the
    // file is closed before the path goes back, so LoadFile finds it complete.
    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return path;
    }
    TempTree tree_;
    std::string dir_;
};

TEST_F(MarkupLoadFile, ReadsAndParsesAWholeFile) {
    MarkupDocument doc;
    // The path is a temporary string that lives until the end of this statement, long enough for
    // LoadFile to use its characters.
    ASSERT_EQ(doc.LoadFile(Write("shader.txt", "<SHADER><NAME>\"wall\"</NAME></SHADER>\n").c_str()), 0);
    EXPECT_EQ(Dump(*doc.Root()), "SHADER(NAME(\"wall\"))");
}

TEST_F(MarkupLoadFile, AnEmptyFileIsAnEmptyDocument) {
    MarkupDocument doc;
    ASSERT_EQ(doc.LoadFile(Write("empty.txt", "").c_str()), 0);
    // An empty file differs from a missing one: it gives 0 and a root without children, not -1 and
    // no root.
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_TRUE(doc.Root()->children.empty());
}

TEST_F(MarkupLoadFile, FailsForMissingFilesAndRejectedTexts) {
    MarkupDocument doc;
    EXPECT_EQ(doc.LoadFile((dir_ + "/missing.txt").c_str()), -1);
    EXPECT_EQ(doc.LoadFile(Write("open.txt", "<A>").c_str()), -1);
    EXPECT_EQ(doc.Root(), nullptr);
}

}  // namespace
