/*
 * Replaces the global operator new and delete so that a test can make allocations fail by size.
 * The throwing, nothrow and aligned forms of new compare the request with one shared threshold
 * before they touch the heap, and the deletes hand the block to free, which takes malloc and
 * aligned_alloc blocks alike. RefuseFrom and GrantAll only move the threshold, so blocks already
 * handed out stay valid.
 */
#include "refusing_new.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace refusing_new {
namespace {

// SIZE_MAX means that no refusal size is set. Relaxed order is enough because no other data is
// published through this value.
std::atomic<size_t> g_refuseFrom{SIZE_MAX};

void* Allocate(size_t size) {
    if (size >= g_refuseFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
    // malloc(0) may return null, which would then pass for exhausted memory, so an empty request
    // takes one byte.
    void* block = malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
    if (size >= g_refuseFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
    const size_t align = static_cast<size_t>(alignment);
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 give (100 + 63) / 64
    // * 64 = 128.
    void* block = aligned_alloc(align, (size + align - 1) / align * align);
    if (!block) throw std::bad_alloc();
    return block;
}

// The nothrow operators are noexcept, so an escaping bad_alloc would end the program.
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

// Surfaces keep their pixels on cache lines: over-aligned allocations are refused the same way.
void* operator new(size_t size, std::align_val_t alignment) { return refusing_new::AllocateAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) {
    return refusing_new::AllocateAligned(size, alignment);
}
void operator delete(void* block, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { free(block); }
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
