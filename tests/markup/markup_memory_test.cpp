// Running out of memory while a document is built: the parse fails, and freeing what was built
// must itself allocate nothing. This binary replaces operator new with one that can be set to
// fail from the Nth allocation on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "files/file_system.h"
#include "files/temp_tree.h"
#include "markup/markup.h"
#include "platform/base/error_box.h"

namespace {

// Allocations left before every further one fails; negative: never fail.
long g_allocationsLeft = -1;

void* Allocate(size_t size) {
    if (g_allocationsLeft == 0) throw std::bad_alloc();
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// Fails every allocation from the nth on, for as long as it lives.
class FailingFrom {
public:
    explicit FailingFrom(long n) { g_allocationsLeft = n; }
    ~FailingFrom() { g_allocationsLeft = -1; }
};

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }

namespace {

// Wide and nested: freeing it visits nodes with many children at several depths.
std::string WideNestedText() {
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

TEST(MarkupOutOfMemoryTest, EveryFailedAllocationFailsTheParseAndFreesTheTree) {
    const std::string text = WideNestedText();
    long allocations = 0;
    {
        MarkupDocument counted;
        g_allocationsLeft = 1L << 40;
        ASSERT_EQ(counted.Parse(text.c_str()), 0);
        allocations = (1L << 40) - g_allocationsLeft;
        g_allocationsLeft = -1;
    }
    ASSERT_GT(allocations, 100);
    for (long n = 0; n < allocations; ++n) {
        MarkupDocument document;
        int result = 0;
        {
            FailingFrom failing(n);
            result = document.Parse(text.c_str());
        }
        EXPECT_EQ(result, -1) << "failing from allocation " << n;
        EXPECT_EQ(document.Root(), nullptr) << "failing from allocation " << n;
    }
    MarkupDocument document;
    EXPECT_EQ(document.Parse(text.c_str()), 0) << "memory back, the same text parses";
}

TEST(MarkupOutOfMemoryTest, ADeepTreeIsFreedWithoutAllocating) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<N>7 ";
    for (int i = 0; i < 100000; ++i) text += "</N>";
    MarkupDocument document;
    ASSERT_EQ(document.Parse(text.c_str()), 0);
    FailingFrom failing(0);
    document.Clear();
    EXPECT_EQ(document.Root(), nullptr);
}

std::string g_lastMessage;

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
    long allocations = 0;
    {
        MarkupDocument counted;
        g_allocationsLeft = 1L << 40;
        ASSERT_EQ(counted.LoadFile("data/doc.txt"), 0);
        allocations = (1L << 40) - g_allocationsLeft;
        g_allocationsLeft = -1;
    }
    for (long n = 0; n < allocations; ++n) {
        g_lastMessage.clear();
        g_lastMessage.reserve(256);  // the message is kept without allocating
        MarkupDocument document;
        int result = 0;
        {
            FailingFrom failing(n);
            result = document.LoadFile("data/doc.txt");
        }
        EXPECT_EQ(result, -1) << "failing from allocation " << n;
        EXPECT_EQ(g_lastMessage.rfind("Not enough memory to ", 0), 0u) << "failing from allocation " << n;
    }
    SetMessageSink(nullptr);
    FileSystem::Shutdown();
}

}  // namespace
