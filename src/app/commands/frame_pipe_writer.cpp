/*
 * Hands frames from the drawing thread to a writing thread through a bounded queue. Add reserves a
 * slot, copies and queues; Work writes and frees the slot; Finish lets the queue drain and joins.
 * The counters, queue, spare buffers and flags are shared under one mutex.
 */
#include "app/commands/frame_pipe_writer.h"

#include <utility>

// The thread starts here and uses the other members at once, so thread_ must stay the last one
// declared.
FramePipeWriter::FramePipeWriter(FILE* pipe) : pipe_(pipe), thread_([this] { Work(); }) {}

FramePipeWriter::~FramePipeWriter() { Finish(); }

bool FramePipeWriter::Add(const uint32_t* pixels, size_t count) {
    std::vector<uint32_t> frame;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        slotFree_.wait(lock, [this] { return inFlight_ < kQueuedFrames || failed_; });
        if (failed_ || stopping_) return false;
        // The slot is taken before the copy, so the limit holds while the lock is released.
        ++inFlight_;
        if (!spare_.empty()) {
            frame = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // The copy is made outside the lock, so the writer goes on meanwhile.
    frame.assign(pixels, pixels + count);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(frame));
    }
    frameReady_.notify_one();
    return true;
}

bool FramePipeWriter::Finish() {
    // Lets the destructor call Finish again after the caller has done so.
    if (!thread_.joinable()) return !failed_;  // finished before
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    frameReady_.notify_one();
    thread_.join();
    // Bytes still in the stdio buffer can fail this late; the thread has been joined, so no lock
    // is needed.
    if (fflush(pipe_) != 0) failed_ = true;
    return !failed_;
}

void FramePipeWriter::Work() {
    for (;;) {
        std::vector<uint32_t> frame;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            frameReady_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;  // stopping, and everything is written
            frame = std::move(queue_.front());
            queue_.pop_front();
        }
        // Only this thread sets failed_ while it runs; after a short write nothing more is sent.
        const bool whole = !failed_ && fwrite(frame.data(), sizeof frame[0], frame.size(), pipe_) == frame.size();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!whole) failed_ = true;
            // The slot is freed after the write, so a frame being written counts towards
            // kQueuedFrames. Failed frames free theirs too, which keeps Finish from hanging.
            --inFlight_;
            spare_.push_back(std::move(frame));
        }
        slotFree_.notify_one();
    }
}
