#pragma once
// Storage that starts on a cache line. A surface's rows are drawn tile by tile by different
// threads; tiles are whole multiples of 64 bytes wide, so with aligned storage (and a pitch of
// whole lines) no two threads ever write into the same line at a tile's edge.

#include <cstddef>
#include <new>
#include <vector>

namespace D3DReference {

constexpr size_t kCacheLineBytes = 64;

template <class T>
struct CacheAlignedAllocator {
    using value_type = T;
    CacheAlignedAllocator() = default;
    template <class U>
    CacheAlignedAllocator(const CacheAlignedAllocator<U>&) {}
    T* allocate(size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kCacheLineBytes}));
    }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t{kCacheLineBytes}); }
    template <class U>
    bool operator==(const CacheAlignedAllocator<U>&) const {
        return true;
    }
};

template <class T>
using CacheAlignedVector = std::vector<T, CacheAlignedAllocator<T>>;

}  // namespace D3DReference
