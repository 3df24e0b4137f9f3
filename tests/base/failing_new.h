#pragma once
// A replacement of the global operator new, for the test binaries that link failing_new.cpp:
// it can be set to fail from the nth allocation on, to run code out of memory at every point.

// Allocations left before every further one fails; negative: never fail.
extern long g_allocationsLeft;

// Fails every allocation from the nth on, for as long as it lives.
class FailingFrom {
public:
    explicit FailingFrom(long n) { g_allocationsLeft = n; }
    ~FailingFrom() { g_allocationsLeft = -1; }
    FailingFrom(const FailingFrom&) = delete;
    FailingFrom& operator=(const FailingFrom&) = delete;
};

// The number of allocations f makes, counted without failing any.
template <typename F>
long CountAllocations(F f) {
    constexpr long kPlenty = 1L << 40;
    g_allocationsLeft = kPlenty;
    f();
    const long made = kPlenty - g_allocationsLeft;
    g_allocationsLeft = -1;
    return made;
}
