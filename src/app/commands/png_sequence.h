#pragma once
// Writes numbered frames as PNG files on worker threads, so that the next frame is drawn while
// earlier ones are compressed. Every file is named by its frame number, so the sequence on disk
// does not depend on which worker finishes first, and its pixels are the frames' exactly.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PngSequenceWriter {
public:
    // Frames in flight per worker: enough to keep every worker busy, few enough to bound memory.
    static constexpr int kFramesPerWorker = 2;
    static constexpr int kMaxWorkers = 16;

    // Files go to directory/frame_NNNNNN.png. workers: 1 to kMaxWorkers (clamped).
    PngSequenceWriter(std::string directory, int workers);
    ~PngSequenceWriter();
    PngSequenceWriter(const PngSequenceWriter&) = delete;
    PngSequenceWriter& operator=(const PngSequenceWriter&) = delete;

    // Copies the frame (ARGB rows) and queues it, waiting while the queue is full. false once
    // any frame could not be written, so the caller stops early.
    bool Add(const uint32_t* pixels, int32_t width, int32_t height, int32_t index);
    // Writes everything queued and stops the workers. -1 when every frame was written, else
    // the lowest frame number that failed.
    int32_t Finish();

    // One worker per core the machine reports.
    static int DefaultWorkers();

private:
    struct Job {
        std::vector<uint32_t> pixels;
        int32_t width = 0;
        int32_t height = 0;
        int32_t index = 0;
    };

    void Work();

    std::string directory_;
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable slotFree_;
    std::deque<Job> queue_;
    std::vector<std::vector<uint32_t>> spare_;  // buffers of written frames, reused
    size_t inFlight_ = 0;                       // queued or being written
    size_t capacity_ = 0;
    bool stopping_ = false;
    int32_t failed_ = -1;
    std::vector<std::thread> workers_;
};
