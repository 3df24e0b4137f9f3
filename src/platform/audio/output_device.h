#pragma once
// The three ways the mix leaves the mixer. Open and Close run without the mixer lock held:
// closing waits for the output's own thread, which takes that lock to mix.

#include <cstdint>
#include <memory>
#include <string>

class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
};

std::unique_ptr<OutputDevice> MakeSdlOutput();
std::unique_ptr<OutputDevice> MakeNullOutput();

// Mixes only when asked. wavPath empty: the frames are mixed and dropped.
class CaptureOutput final : public OutputDevice {
public:
    explicit CaptureOutput(std::string wavPath) : wavPath_(std::move(wavPath)) {}
    ~CaptureOutput() override { Close(); }
    bool Open() override;
    void Close() override;
    // Mixes frames more frames and appends them to the file.
    void MixFrames(uint64_t frames);
    uint64_t Frames() const { return frames_; }

private:
    std::string wavPath_;
    struct FileCloser {
        void operator()(FILE* f) const;
    };
    std::unique_ptr<FILE, FileCloser> file_;
    uint64_t frames_ = 0;
};
