/*
 * Compresses frames to PNG on a pool of threads fed by a bounded queue. Add reserves a slot,
 * copies the pixels and queues a job; Work takes jobs, writes the files and hands the pixel
 * buffers back for reuse. One mutex guards the queue, the counters and the failure state, and is
 * released during copying and compressing. Finish must come after the last Add.
 */
#include "app/commands/png_sequence.h"

#include <algorithm>
#include <cstdio>

#include "render/frame_png.h"

PngSequenceWriter::PngSequenceWriter(std::string directory, int workers) : directory_(std::move(directory)) {
    const int count = std::clamp(workers, 1, kMaxWorkers);
    capacity_ = static_cast<size_t>(count) * kFramesPerWorker;
    workers_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back(&PngSequenceWriter::Work, this);
}

PngSequenceWriter::~PngSequenceWriter() { Finish(); }

int PngSequenceWriter::DefaultWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxWorkers));
}

bool PngSequenceWriter::Add(const uint32_t* pixels, int32_t width, int32_t height, int32_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A failure also ends the wait, so a caller blocked on a full queue learns of it.
    slotFree_.wait(lock, [this] { return inFlight_ < capacity_ || failed_ >= 0; });
    if (failed_ >= 0 || stopping_) return false;
    Job job;
    if (!spare_.empty()) {
        job.pixels = std::move(spare_.back());
        spare_.pop_back();
    }
    // The slot is taken before the lock is released, so the copy in progress already counts
    // against capacity_.
    ++inFlight_;
    lock.unlock();
    // The copy happens outside the lock, so workers keep taking jobs meanwhile.
    job.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    job.width = width;
    job.height = height;
    job.index = index;
    lock.lock();
    queue_.push_back(std::move(job));
    jobReady_.notify_one();
    return true;
}

void PngSequenceWriter::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        jobReady_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        // Stopping alone does not end a worker: it leaves once the queue is empty, so queued
        // frames still get written.
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        char name[32];
        snprintf(name, sizeof name, "/frame_%06d.png", job.index);
        const bool written = WriteFramePng(job.pixels.data(), job.width, job.height, (directory_ + name).c_str()) == 0;
        lock.lock();
        // Workers finish out of order: if frame 7 fails before frame 5, failed_ goes from 7 to 5.
        if (!written && (failed_ < 0 || job.index < failed_)) failed_ = job.index;
        spare_.push_back(std::move(job.pixels));
        --inFlight_;
        slotFree_.notify_one();
    }
}

int32_t PngSequenceWriter::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    jobReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    // With the list empty, a second call, such as the destructor's, joins nothing and returns the
    // same result.
    workers_.clear();
    return failed_;
}
