#pragma once
// Asking for the next row of a buffer while this one is drawn: a triangle's rows follow each
// other down a tile, and a target row at 1080p and up starts pages away from the last, where
// the hardware's own prefetching does not reach in time.

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

namespace D3DReference {

constexpr size_t kCacheLineBytes = 64;
// Shorter rows (small triangles) mostly find their next row in the lines they already read.
constexpr int kPrefetchMinPixels = 32;

// Prefetches the cache lines of `count` 32-bit values from p, for rows of kPrefetchMinPixels
// or more.
inline void PrefetchRow(const uint32_t* p, int count) {
    if (count < kPrefetchMinPixels) return;
    const char* from = reinterpret_cast<const char*>(p);
    const char* const end = reinterpret_cast<const char*>(p + count);
    for (; from < end; from += kCacheLineBytes) _mm_prefetch(from, _MM_HINT_T0);
}

}  // namespace D3DReference
