#pragma once
// Writes frames into a pipe (an encoder's input) on a thread of its own, so that the next frame
// is drawn while the encoder takes the last one. Frames leave in the order they were added; the
// queue is bounded, so a slow encoder holds the drawing back instead of filling the memory.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class FramePipeWriter {
public:
    // Frames waiting or being written: two keep the encoder fed while the next one is drawn.
    static constexpr size_t kQueuedFrames = 2;

    // Writes to pipe, which stays the caller's to close after Finish.
    explicit FramePipeWriter(FILE* pipe);
    ~FramePipeWriter();
    FramePipeWriter(const FramePipeWriter&) = delete;
    FramePipeWriter& operator=(const FramePipeWriter&) = delete;

    // Copies count pixels and queues them, waiting while the queue is full. false once any
    // frame could not be written whole, so the caller stops early.
    bool Add(const uint32_t* pixels, size_t count);
    // Writes everything queued and stops the thread; false when any frame was not written whole.
    bool Finish();

private:
    void Work();

    FILE* pipe_;
    std::mutex mutex_;
    std::condition_variable frameReady_;
    std::condition_variable slotFree_;
    std::deque<std::vector<uint32_t>> queue_;
    std::vector<std::vector<uint32_t>> spare_;  // buffers of written frames, reused
    size_t inFlight_ = 0;                       // queued or being written
    bool stopping_ = false;
    bool failed_ = false;
    std::thread thread_;
};
