/*
 * Runs one job on several threads by handing out part numbers: Run publishes the job, wakes the
 * workers, does part 0 itself and waits until the others have counted pending_ down to zero. A
 * generation counter tells the workers that something new is there, either a job or a request to
 * stop. Resize joins the old workers before it starts new ones, so it must not overlap a Run.
 */
#include "platform/d3d/raster_threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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
            ++generation_;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
        stop_ = false;
        parts_ = count;
        // Workers get the count taken here instead of reading it when they start, so a job
        // published before a new thread first runs still differs from its `seen` and is not
        // missed.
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
            // Part 0 is not counted, because the caller runs it: with 4 parts, 3 workers report
            // back.
            pending_ = parts_ - 1;
            ++generation_;
        }
        wake_.notify_all();
        job(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        job_ = nullptr;
    }

private:
    void Work(int part, uint64_t seen) {
        for (;;) {
            const std::function<void(int)>* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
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

Pool& ThePool() {
    static Pool pool;
    // Runs once, on first use, so a SetCount that comes first is applied after the default. A core
    // count of 0, meaning unknown, becomes 1.
    static const bool started = [] {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        pool.Resize(std::min(std::max(cores, 1), kDefaultRasterThreads));
        return true;
    }();
    (void)started;
    return pool;
}

}  // namespace

void SetCount(int count) { ThePool().Resize(count); }
int Count() { return ThePool().Parts(); }
void Run(const std::function<void(int)>& job) { ThePool().Run(job); }

}  // namespace RasterThreads

void SetRasterThreads(int count) { RasterThreads::SetCount(count); }

}  // namespace D3DReference
