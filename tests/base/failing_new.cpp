/*
 * Replaces the global operator new and delete by malloc and free with a countdown in front: the
 * new forms end in Allocate, which reads g_allocationsLeft, and the nothrow ones turn its
 * exception into a null.
 */
#include "base/failing_new.h"

#include <cstdlib>
#include <new>

long g_allocationsLeft = -1;

namespace {

void* Allocate(size_t size) {
    // Zero is never counted down, so failure lasts: from 2, two calls succeed and the third and
    // later ones throw.
    if (g_allocationsLeft == 0) throw std::bad_alloc();
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    // malloc(0) may return null, which would pass for a refusal.
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocateOrNull(size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
