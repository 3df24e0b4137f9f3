#include "refusing_new.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace refusing_new {
namespace {

std::atomic<size_t> g_refuseFrom{SIZE_MAX};

void* Allocate(size_t size) {
    if (size >= g_refuseFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
    void* block = malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void* AllocateOrNull(size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void RefuseFrom(size_t bytes) { g_refuseFrom.store(bytes, std::memory_order_relaxed); }
void GrantAll() { g_refuseFrom.store(SIZE_MAX, std::memory_order_relaxed); }

}  // namespace refusing_new

// Over-aligned allocations keep the library's own operators: nothing here needs to refuse them.
void* operator new(size_t size) { return refusing_new::Allocate(size); }
void* operator new[](size_t size) { return refusing_new::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return refusing_new::AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return refusing_new::AllocateOrNull(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
