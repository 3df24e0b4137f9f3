#include "platform/reference/pipeline/raster_threads.h"

#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <immintrin.h>

#include "platform/base/processor_count.h"
#include "platform/reference/reference.h"

namespace D3DReference {
namespace RasterThreads {
namespace {

// Parts are claimed, not assigned: whichever thread is running takes the next part, the caller
// too, so a job never waits for a worker the system has not yet scheduled (on a busy machine
// that wait is a whole time slice), and a worker that wakes late finds nothing left.
class Pool {
public:
    ~Pool() {
        // At exit the caller's thread-local scratch is already gone: a job still running is
        // left to the workers, whose scratch lives until they stop.
        if (running_) {
            running_ = false;
            Finish(&started_, startedGeneration_, false);
        }
        Stop();
    }

    void Resize(int count) {
        Wait();
        count = std::clamp(count, 1, kMaxRasterThreads);
        if (count == parts_) return;
        Stop();
        parts_ = count;
        const uint64_t start = generation_;
        for (int i = 1; i < count; ++i) workers_.emplace_back([this, start] { Work(start); });
    }

    int Parts() const { return parts_; }

    void Run(const std::function<void(int)>& job) {
        Wait();
        if (parts_ == 1) {
            job(0);
            return;
        }
        const uint64_t generation = Publish(&job);
        Finish(&job, generation);
    }

    void Start(std::function<void(int)> job) {
        Wait();
        if (parts_ == 1) {
            job(0);
            return;
        }
        started_ = std::move(job);
        startedGeneration_ = Publish(&started_);
        running_ = true;
    }

    void Wait() {
        if (!running_) return;
        running_ = false;
        Finish(&started_, startedGeneration_);
        started_ = nullptr;
    }

private:
    // Hands the job to the workers; returns its generation.
    uint64_t Publish(const std::function<void(int)>* job) {
        uint64_t generation;
        bool sleepers;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            job_ = job;
            finished_ = 0;
            generation = ++generation_;
            claims_.store(generation << kPartBits, std::memory_order_release);
            published_.store(generation, std::memory_order_release);
            sleepers = sleepers_ > 0;
        }
        if (sleepers) wake_.notify_all();
        return generation;
    }

    // Takes the parts nobody has claimed yet (unless told not to help), then waits for the rest
    // to finish.
    void Finish(const std::function<void(int)>* job, uint64_t generation, bool help = true) {
        const int mine = help ? RunParts(job, generation) : 0;
        std::unique_lock<std::mutex> lock(mutex_);
        finished_ += mine;
        done_.wait(lock, [this] { return finished_ == parts_; });
        job_ = nullptr;
    }

    // claims_ holds the job's generation above the next unclaimed part, so a thread still
    // holding an earlier job can never claim a part of a later one.
    static constexpr int kPartBits = 16;
    static_assert(kMaxRasterThreads < (1 << kPartBits), "parts must fit below the generation");
    // A worker watches for the next job this long before it sleeps: a frame's batches follow
    // each other within a few hundred microseconds, and a wake-up costs far more than the
    // watching. Time, not a count of pauses: a pause lasts from 10 to 150 cycles by processor.
    static constexpr std::chrono::microseconds kSpinTime{200};
    static constexpr int kPausesPerClockRead = 64;

    // Claims and runs parts of the job of `generation` until none is left; returns how many.
    int RunParts(const std::function<void(int)>* job, uint64_t generation) {
        int ran = 0;
        uint64_t seen = claims_.load(std::memory_order_acquire);
        for (;;) {
            const int part = static_cast<int>(seen & ((uint64_t{1} << kPartBits) - 1));
            if ((seen >> kPartBits) != generation || part >= parts_) return ran;
            if (!claims_.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel)) continue;
            (*job)(part);
            ++ran;
            seen = claims_.load(std::memory_order_acquire);
        }
    }

    void Work(uint64_t seen) {
        for (;;) {
            uint64_t latest = published_.load(std::memory_order_acquire);
            const auto spinEnd = std::chrono::steady_clock::now() + kSpinTime;
            for (int i = 1; latest == seen; ++i) {
                _mm_pause();
                latest = published_.load(std::memory_order_acquire);
                if (i % kPausesPerClockRead == 0 && std::chrono::steady_clock::now() >= spinEnd) break;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            if (latest == seen) {
                ++sleepers_;
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                --sleepers_;
            }
            if (stop_) return;
            seen = generation_;
            const std::function<void(int)>* job = job_;
            if (!job) continue;  // that job has already finished
            lock.unlock();
            const int ran = RunParts(job, seen);
            if (ran > 0) {
                lock.lock();
                finished_ += ran;
                if (finished_ == parts_) done_.notify_one();
            }
        }
    }

    void Stop() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            stop_ = true;
            published_.store(generation_ + 1, std::memory_order_release);  // ends the spinning
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
        stop_ = false;
        published_.store(generation_, std::memory_order_release);
        parts_ = 1;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* job_ = nullptr;  // the job running, null between jobs
    std::function<void(int)> started_;                // the job Start handed out, until Wait
    uint64_t startedGeneration_ = 0;
    bool running_ = false;                            // started_ may still be running
    uint64_t generation_ = 0;
    std::atomic<uint64_t> published_{0};  // generation_, for workers watching without the lock
    std::atomic<uint64_t> claims_{0};
    int finished_ = 0;  // parts of the job that have returned
    int sleepers_ = 0;  // workers waiting on wake_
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
        value = std::min<long long>(value * 10 + (*c - '0'), kMaxRasterThreads);
    }
    return value >= 1 ? static_cast<int>(value) : -1;
}

void SetCount(int count) { ThePool().Resize(count); }
int Count() { return ThePool().Parts(); }
void Run(const std::function<void(int)>& job) { ThePool().Run(job); }
void Start(std::function<void(int)> job) { ThePool().Start(std::move(job)); }
void Wait() { ThePool().Wait(); }

void ForBands(int rows, size_t pixels, const std::function<void(int, int)>& job) {
    if (rows <= 0) return;
    const int parts = Count();
    if (parts <= 1 || rows == 1 || pixels < kThreadedBandPixels) {
        job(0, rows);
        return;
    }
    Run([&](int part) {
        const int begin = static_cast<int>(static_cast<int64_t>(rows) * part / parts);
        const int end = static_cast<int>(static_cast<int64_t>(rows) * (part + 1) / parts);
        if (begin < end) job(begin, end);
    });
}

}  // namespace RasterThreads

void SetRasterThreads(int count) { RasterThreads::SetCount(count); }
int RasterThreadCount() { return RasterThreads::Count(); }

}  // namespace D3DReference
