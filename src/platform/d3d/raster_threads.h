#pragma once
// The worker threads that share a draw's rows. A job is split into parts by row bands, so each
// pixel is always drawn by exactly one part in primitive order and the image never depends on
// the number of threads.

#include <functional>

namespace D3DReference {
namespace RasterThreads {

// Parts a job is split into (1 to kMaxRasterThreads); default: the machine's cores, at most 2.
void SetCount(int count);
int Count();

// Runs job(part) for every part, part 0 on the calling thread; returns when all have finished.
void Run(const std::function<void(int part)>& job);

}  // namespace RasterThreads

constexpr int kMaxRasterThreads = 8;
constexpr int kDefaultRasterThreads = 2;

}  // namespace D3DReference
