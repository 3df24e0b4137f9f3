#pragma once
// Running out of memory, one policy for the whole program:
// - A block whose size comes from the input (a file's length, a picture's width, a count read
//   from a file) is asked for through TryAllocate or TryResize: a refusal is a null or false the
//   reader turns into its ordinary failure ("out of memory"), and the run goes on where a failed
//   load lets it.
// - Everything else lives in containers (std::vector, std::string, std::unique_ptr); a refusal
//   there is std::bad_alloc, caught where a whole load can fail as one (a scene, a cache, a markup
//   file, an import), and otherwise once at the top of the program, which says "out of memory"
//   and ends the run.
// - No owning raw pointer to an array, and malloc/free only where a C library asks for them.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// count default-initialised Ts (plain numbers are left as they are, as a block that is written
// over at once wants), or null when memory runs out.
template <typename T>
std::unique_ptr<T[]> TryAllocate(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// count value-initialised Ts (zeros for plain numbers), or null when memory runs out.
template <typename T>
std::unique_ptr<T[]> TryAllocateZeroed(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// One T made from args, or null when memory runs out.
template <typename T, typename... Args>
std::unique_ptr<T> TryMake(Args&&... args) {
    return std::unique_ptr<T>(new (std::nothrow) T{std::forward<Args>(args)...});
}

// Resizes a container to size elements: false, the container unchanged, when memory runs out.
template <typename Container>
bool TryResize(Container* container, size_t size) {
    try {
        container->resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
