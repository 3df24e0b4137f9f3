// Running out of memory while a document is built: the parse fails, and freeing what was built
// must itself allocate nothing. This binary fails allocations on demand (base/failing_new.h).

#include <gtest/gtest.h>

#include <string>

#include "base/failing_new.h"
#include "files/file_system.h"
#include "files/temp_tree.h"
#include "markup/markup.h"
#include "platform/base/error_box.h"

namespace {

// Wide and nested: freeing it visits nodes with many children at several depths.
std::string WideNestedText() {
    // Gives 36 <B> groups of nine items each plus six <A> tags, 330 items in all, nested four tags
    // deep.
    std::string text;
    for (int a = 0; a < 6; ++a) {
        text += "<A>";
        for (int b = 0; b < 6; ++b) {
            text += "<B> 1 2.5 \"s\" <C> 3 <D> 4 5 </D> </C>";
            text += "</B>";
        }
        text += "</A>";
    }
    return text;
}

// A first run counts the allocations of a successful parse, then each later run fails from one of
// them onwards. This relies on the same text allocating in the same order each time.
TEST(MarkupOutOfMemoryTest, EveryFailedAllocationFailsTheParseAndFreesTheTree) {
    const std::string text = WideNestedText();
    const long allocations = CountAllocations([&text] {
        MarkupDocument counted;
        EXPECT_EQ(counted.Parse(text.c_str()), 0);
    });
    // Guards against a count so low that the loop below would prove little.
    ASSERT_GT(allocations, 100);
    for (long n = 0; n < allocations; ++n) {
        MarkupDocument document;
        int result = 0;
        {
            // The inner scope ends the failures before the checks, which may allocate for their
            // messages.
            FailingFrom failing(n);
            result = document.Parse(text.c_str());
        }
        EXPECT_EQ(result, -1) << "failing from allocation " << n;
        EXPECT_EQ(document.Root(), nullptr) << "failing from allocation " << n;
    }
    MarkupDocument document;
    EXPECT_EQ(document.Parse(text.c_str()), 0) << "memory back, the same text parses";
}

// At 100000 levels, freeing by recursion could exhaust the stack, and keeping a work list on the
// heap would need an allocation.
TEST(MarkupOutOfMemoryTest, ADeepTreeIsFreedWithoutAllocating) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<N>7 ";
    for (int i = 0; i < 100000; ++i) text += "</N>";
    MarkupDocument document;
    ASSERT_EQ(document.Parse(text.c_str()), 0);
    // Declared after the document, so it is gone before the destructor runs; the explicit Clear is
    // what happens under failure.
    FailingFrom failing(0);
    document.Clear();
    EXPECT_EQ(document.Root(), nullptr);
}

std::string g_lastMessage;

// The sink is a plain function and cannot capture anything, so the text goes into a global.
int KeepMessage(const char* /*caption*/, const char* text) {
    g_lastMessage = text;
    return 1;
}

TEST(MarkupOutOfMemoryTest, ALoadThatRunsOutOfMemoryFailsWithAMessage) {
    TempTree tree;
    tree.Write("data/doc.txt", WideNestedText());
    tree.Enter();
    FileSystem::Init();
    SetMessageSink(KeepMessage);
    const long allocations = CountAllocations([] {
        MarkupDocument counted;
        EXPECT_EQ(counted.LoadFile("data/doc.txt"), 0);
    });
    for (long n = 0; n < allocations; ++n) {
        g_lastMessage.clear();
        // Must come before FailingFrom starts, since growing the string inside the sink would
        // itself fail.
        g_lastMessage.reserve(256);  // the message is kept without allocating
        MarkupDocument document;
        int result = 0;
        {
            FailingFrom failing(n);
            result = document.LoadFile("data/doc.txt");
        }
        EXPECT_EQ(result, -1) << "failing from allocation " << n;
        // rfind from position 0 matches only at the start, so this checks the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(g_lastMessage.rfind("Not enough memory to ", 0), 0u) << "failing from allocation " << n;
    }
    SetMessageSink(nullptr);
    FileSystem::Shutdown();
}

}  // namespace
