#pragma once
// One playing source of the mixer: an MP3 stream or a tracker module. The mixer asks each
// playing channel for blocks of 44100 Hz stereo frames, added into a 32-bit accumulator.

#include <cstdint>
#include <vector>

#include "platform/audio/bass_api.h"

enum class ChannelState : uint8_t { Stopped, Playing, Paused };

class Channel {
public:
    virtual ~Channel() = default;

    // Adds up to frames stereo frames into acc (interleaved left, right). Returns the frames
    // produced; fewer than asked means the channel reached its end (after looping if it loops).
    virtual uint32_t Mix(int32_t* acc, uint32_t frames) = 0;

    virtual bool IsModule() const = 0;
    // The channel's own sample rate and format flags.
    virtual uint32_t Rate() const = 0;
    virtual uint32_t Flags() const = 0;
    // Streams: bytes of the channel's own format. Modules: packed order and row.
    virtual int SetPosition(uint32_t pos) = 0;
    virtual uint32_t Position() = 0;
    virtual uint32_t LengthBytes() = 0;
    // Back to the start (streams) or the first order (modules).
    virtual void Rewind() = 0;

    ChannelState state = ChannelState::Stopped;
    // Paused on its own (BASS_ChannelPause) rather than with the whole output.
    bool heldAlone = false;
    bool loop = false;

    HSYNC AddSync(uint32_t type, uint32_t param, SYNCPROC proc, uint32_t user, uint32_t self);
    bool RemoveSync(HSYNC handle);
    // Calls every sync of this type whose parameter matches; on the mixing thread.
    void FireSyncs(uint32_t type, uint32_t data);
    bool HasSyncs(uint32_t type) const;

private:
    struct Sync {
        HSYNC handle;
        uint32_t type;
        uint32_t param;
        SYNCPROC proc;
        uint32_t user;
    };
    std::vector<Sync> syncs_;
    uint32_t self_ = 0;
};

// Packed module positions: order in the low 16 bits, row in the high 16 bits.
constexpr uint32_t kPackedHalfMask = 0xFFFF;
constexpr uint32_t kPackedRowShift = 16;
inline uint32_t PackOrderRow(uint32_t order, uint32_t row) {
    return (order & kPackedHalfMask) | ((row & kPackedHalfMask) << kPackedRowShift);
}
