#pragma once
// The global operator new of the memory tests: it allocates with malloc, and throws
// std::bad_alloc for every block of at least the refusal size while one is set, as operator new
// does when the machine's memory runs out.

#include <cstddef>

namespace refusing_new {

// Blocks of at least `bytes` are refused from now on.
void RefuseFrom(size_t bytes);
// Every block is granted again.
void GrantAll();

// Refuses large blocks for the life of the object.
class Scope {
public:
    explicit Scope(size_t bytes) { RefuseFrom(bytes); }
    ~Scope() { GrantAll(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

}  // namespace refusing_new
