#pragma once
// The worker threads that share a draw. Triangles are drawn by screen tile, the tiles handed out
// one at a time to whichever thread asks next; clears, copies and presents are split into row
// bands. Either way each pixel is drawn by exactly one thread, in primitive order, so the image
// never depends on the number of threads.

#include <cstddef>
#include <functional>

namespace D3DReference {

// The most raster threads: more than the largest machines' processors; a frame has too few
// tiles to keep more busy.
constexpr int kMaxRasterThreads = 256;

// Below this many pixels a clear or copy stays on the calling thread: waking the others
// costs more than it saves.
constexpr size_t kThreadedBandPixels = size_t{1} << 16;

namespace RasterThreads {

// Parts a job is split into (1 to kMaxRasterThreads). The default is TESSALY_THREADS when it
// holds a count, else one per processor this process may run on.
void SetCount(int count);
int Count();

// Runs job(part) once for every part, each on whichever thread claims it first (the caller
// takes parts too), so a job must not depend on which thread runs a part; returns when all
// have finished. Jobs come from one thread (the devices'), one at a time: a job started and
// not yet waited for is waited for first.
void Run(const std::function<void(int part)>& job);

// Run without waiting: the workers take the parts while the caller goes on; Wait (or the next
// Run or Start) takes the parts left and returns when all have finished. With one thread the
// job runs at once, on the caller.
void Start(std::function<void(int part)> job);
void Wait();

// Runs job(begin, end) over consecutive bands that cover rows [0, rows) once, one band per
// part, or over all rows on the calling thread when `pixels` (the work) is small.
void ForBands(int rows, size_t pixels, const std::function<void(int begin, int end)>& job);

// The count TESSALY_THREADS asks for: decimal digits, 1 or more, capped at kMaxRasterThreads;
// -1 for anything else (empty, signs, letters, zero).
int ParseCount(const char* text);

}  // namespace RasterThreads
}  // namespace D3DReference
