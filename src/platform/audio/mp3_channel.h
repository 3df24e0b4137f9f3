#pragma once
// An MP3 stream decoded by libmpg123 from the file's bytes in memory, so that playing and
// seeking never touch the disk. The bytes are the caller's, not copied: a large tune is held
// once, by whoever read it, and must outlive the channel. Decodes at the file's own rate and channel count (16-bit)
// and resamples to the mixer's 44100 Hz stereo; positions count frames of the file's format.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/channel.h"

struct mpg123_handle_struct;

class Mp3Channel final : public Channel {
public:
    // Null when the bytes are not a decodable MP3. forceMono: decode down-mixed to one channel.
    // The bytes stay the caller's and must live until the channel is destroyed.
    static std::unique_ptr<Mp3Channel> Create(const uint8_t* data, size_t size, bool forceMono);
    // The same over bytes the channel keeps (a file it was given by path).
    static std::unique_ptr<Mp3Channel> Create(std::vector<uint8_t> owned, bool forceMono);
    ~Mp3Channel() override;

    uint32_t Mix(int32_t* acc, uint32_t frames) override;
    bool IsModule() const override { return false; }
    uint32_t Rate() const override { return rate_; }
    uint32_t Flags() const override;
    int SetPosition(uint32_t pos) override;
    uint32_t Position() override;
    uint32_t LengthBytes() override;
    void Rewind() override { SeekFrame(0); }

    uint32_t Channels() const { return channels_; }
    int64_t LengthFrames() const { return lengthFrames_; }
    // Decodes up to frames frames of the file's own format into out (interleaved), from the
    // current position, without resampling. Returns the frames written; 0 at the end.
    size_t DecodeNative(int16_t* out, size_t frames);

    // The memory reader libmpg123 pulls the file through.
    struct Source {
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t pos = 0;
        std::vector<uint8_t> owned;  // empty when the bytes are the caller's
    };

private:
    Mp3Channel() = default;
    bool Open(const uint8_t* data, size_t size, bool forceMono);
    void SeekFrame(int64_t frame);
    // Appends decoded frames to the buffer. False when the decoder has nothing more.
    bool Refill();
    uint32_t MixSameRate(int32_t* acc, uint32_t frames);
    uint32_t MixResampled(int32_t* acc, uint32_t frames);
    uint32_t BytesPerFrame() const { return channels_ * sizeof(int16_t); }

    Source source_;
    mpg123_handle_struct* mh_ = nullptr;
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
    int64_t lengthFrames_ = 0;

    // Decoded frames not yet played: buffer_[bufferIndex_ .. bufferFrames_) (in frames).
    std::vector<int16_t> buffer_;
    size_t bufferIndex_ = 0;
    size_t bufferFrames_ = 0;
    bool decoderDone_ = false;
    // A copy of the last frame appended at the end so interpolation always has a successor.
    bool guardAdded_ = false;
    int64_t position_ = 0;     // file frame at bufferIndex_
    uint64_t phase_ = 0;       // fraction between that frame and the next, 32.32 fixed point
    uint64_t step_ = 0;        // file frames per output frame, 32.32 fixed point
};
