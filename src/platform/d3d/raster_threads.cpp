/*
 * Splits drawing work over a process-wide pool of threads that stay alive between jobs. The pool
 * is created on first use with the default count, and SetCount replaces its workers. ForBands
 * turns rows into one contiguous band per part and hands them to Run, which takes part 0 itself
 * and waits for the rest. The pool holds one job at a time, so calls to Run or SetCount must
 * neither overlap nor come from inside a job.
 */
#include "platform/d3d/raster_threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/processor_count.h"
#include "platform/d3d/reference.h"

namespace D3DReference {
namespace RasterThreads {
namespace {

class Pool {
public:
    ~Pool() { Resize(1); }

    void Resize(int count) {
        count = std::clamp(count, 1, kMaxRasterThreads);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            stop_ = true;
            // Workers wait for a new generation, not for stop_, so stopping them has to advance it
            // too.
            ++generation_;
        }
        wake_.notify_all();
        // The lock is already released here: a woken worker must take mutex_ before it can see
        // stop_ and return.
        for (std::thread& t : workers_) t.join();
        workers_.clear();
        stop_ = false;
        parts_ = count;
        // New workers start from the current generation, so the stop just issued does not wake
        // them, while a Run issued before they first wait still does.
        const uint64_t start = generation_;
        for (int part = 1; part < count; ++part) workers_.emplace_back([this, part, start] { Work(part, start); });
    }

    int Parts() const { return parts_; }

    void Run(const std::function<void(int)>& job) {
        if (parts_ == 1) {
            job(0);
            return;
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            job_ = &job;
            // Set under the same lock as the new generation, so no worker can count down before
            // the total is in place.
            pending_ = parts_ - 1;
            ++generation_;
        }
        wake_.notify_all();
        job(0);
        std::unique_lock<std::mutex> lock(mutex_);
        // job_ points at the caller's function, so Run may not return until the last worker is
        // done with it.
        done_.wait(lock, [this] { return pending_ == 0; });
        job_ = nullptr;
    }

private:
    void Work(int part, uint64_t seen) {
        for (;;) {
            const std::function<void(int)>* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Comparing generations ignores spurious wakeups and catches a job posted before
                // this wait began.
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                if (stop_) return;
                job = job_;
            }
            (*job)(part);
            std::unique_lock<std::mutex> lock(mutex_);
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* job_ = nullptr;
    uint64_t generation_ = 0;
    int pending_ = 0;
    int parts_ = 1;
    bool stop_ = false;
};

// TESSALY_THREADS when it holds a count (with a word on stderr when it does not), else one
// thread per usable processor.
int DefaultCount() {
    const int usable = std::min(UsableProcessorCount(), kMaxRasterThreads);
    const char* text = std::getenv("TESSALY_THREADS");
    if (!text) return usable;
    const int asked = ParseCount(text);
    if (asked < 0) {
        std::fprintf(stderr, "tessaly: TESSALY_THREADS=%s is not a thread count; drawing on %d threads\n", text,
                     usable);
        return usable;
    }
    return asked;
}

Pool& ThePool() {
    static Pool pool;
    // The static initializer runs once, so the environment is read only on first use, even if that
    // first call is SetCount.
    static const bool started = [] {
        pool.Resize(DefaultCount());
        return true;
    }();
    (void)started;
    return pool;
}

}  // namespace

int ParseCount(const char* text) {
    if (!text || !*text) return -1;
    long long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        // Capping at every digit keeps long numbers from overflowing: with a maximum of 8, "100"
        // goes 1, 8, 8. Zero falls through to -1 below.
        value = std::min<long long>(value * 10 + (*c - '0'), kMaxRasterThreads);
    }
    return value >= 1 ? static_cast<int>(value) : -1;
}

void SetCount(int count) { ThePool().Resize(count); }
int Count() { return ThePool().Parts(); }
void Run(const std::function<void(int)>& job) { ThePool().Run(job); }

void ForBands(int rows, size_t pixels, const std::function<void(int, int)>& job) {
    if (rows <= 0) return;
    const int parts = Count();
    if (parts <= 1 || rows == 1 || pixels < kThreadedBandPixels) {
        job(0, rows);
        return;
    }
    Run([&](int part) {
        // Neighbouring parts compute the same boundary, so bands meet without gap or overlap: 10
        // rows in 3 parts give 0-3, 3-6 and 6-10. The product is 64-bit to avoid overflow. With
        // fewer rows than parts some bands are empty and are skipped.
        const int begin = static_cast<int>(static_cast<int64_t>(rows) * part / parts);
        const int end = static_cast<int>(static_cast<int64_t>(rows) * (part + 1) / parts);
        if (begin < end) job(begin, end);
    });
}

}  // namespace RasterThreads

void SetRasterThreads(int count) { RasterThreads::SetCount(count); }
int RasterThreadCount() { return RasterThreads::Count(); }

}  // namespace D3DReference
