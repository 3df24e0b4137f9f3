/*
 * Plays an MP3 held in memory: libmpg123 pulls the bytes through a small reader, and the decoded
 * 16-bit frames wait in a buffer until they are added to the mixer's accumulator. Open has to
 * succeed first, since it fixes the rate, channel count, length and buffer size the rest relies
 * on. Mixing and native decoding drain the same buffer and advance the same position, calling
 * Refill when it runs short. Files at the mixer's rate are added as they are; others go through
 * linear interpolation. SeekFrame resets the buffer, phase and end flags together.
 */
#include "platform/audio/mp3_channel.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio/audio_output.h"

namespace {

// Frames decoded per call into the play buffer.
constexpr size_t kDecodeChunkFrames = 4096;
// Decoder calls in a row that yield nothing before the stream counts as ended (a broken
// frame costs one; only a file that is broken from there on reaches this).
constexpr int kMaxFruitlessReads = 64;
// One whole file frame in 32.32 fixed point; one less is the mask that keeps the fraction.
constexpr uint64_t kPhaseOne = uint64_t{1} << 32;
// Reduces the 32-bit fraction to its top 16 bits, a weight of 0 to 65535, and divides that weight
// out again after the multiplication.
constexpr int kInterpolationShift = 16;

std::once_flag g_mpg123Init;

// Returns 0 at the end of the bytes, which libmpg123 takes as end of file. The subtraction can't
// wrap because SourceSeek refuses targets past the size.
mpg123_ssize_t SourceRead(void* handle, void* buffer, size_t bytes) {
    auto* s = static_cast<Mp3Channel::Source*>(handle);
    const size_t n = std::min(bytes, s->size - s->pos);
    memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SourceSeek(void* handle, off_t offset, int whence) {
    auto* s = static_cast<Mp3Channel::Source*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<off_t>(s->pos);
    else if (whence == SEEK_END) base = static_cast<off_t>(s->size);
    else if (whence != SEEK_SET) return -1;
    const off_t target = base + offset;
    // The size itself is a valid target, as in a file; a refused seek leaves the position as it
    // was.
    if (target < 0 || target > static_cast<off_t>(s->size)) return -1;
    s->pos = static_cast<size_t>(target);
    return target;
}

}  // namespace

std::unique_ptr<Mp3Channel> Mp3Channel::Create(const uint8_t* data, size_t size, bool forceMono) {
    std::call_once(g_mpg123Init, [] { mpg123_init(); });
    std::unique_ptr<Mp3Channel> channel(new Mp3Channel());
    if (!channel->Open(data, size, forceMono)) return nullptr;
    return channel;
}

std::unique_ptr<Mp3Channel> Mp3Channel::Create(std::vector<uint8_t> owned, bool forceMono) {
    std::call_once(g_mpg123Init, [] { mpg123_init(); });
    std::unique_ptr<Mp3Channel> channel(new Mp3Channel());
    // The vector must reach its final place before Open, which stores a raw pointer into it.
    channel->source_.owned = std::move(owned);
    const std::vector<uint8_t>& bytes = channel->source_.owned;
    if (!channel->Open(bytes.data(), bytes.size(), forceMono)) return nullptr;
    return channel;
}

Mp3Channel::~Mp3Channel() {
    if (mh_) {
        mpg123_close(mh_);
        mpg123_delete(mh_);
    }
}

// On failure the handle may already exist; the destructor frees it when Create drops the channel.
bool Mp3Channel::Open(const uint8_t* data, size_t size, bool forceMono) {
    if (!data || size == 0) return false;
    source_.data = data;
    source_.size = size;
    source_.pos = 0;
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) return false;
    // Quiet: a broken frame must not print; gapless: lengths match what the encoder was given.
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Fuzzy seeking may land on an approximate place, while position_ assumes that a seek arrives
    // at the exact frame.
    mpg123_param(mh_, MPG123_REMOVE_FLAGS, MPG123_FUZZY, 0.0);
    mpg123_format_none(mh_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // Offering mono alone makes the decoder down-mix a stereo file.
    const int channelSet = forceMono ? MPG123_MONO : (MPG123_MONO | MPG123_STEREO);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(mh_, rates[i], channelSet, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_replace_reader_handle(mh_, SourceRead, SourceSeek, nullptr) != MPG123_OK) {
        return false;
    }
    if (mpg123_open_handle(mh_, &source_) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
        return false;
    }
    // Hold the output to this format: a damaged header later on must not change it.
    mpg123_format_none(mh_);
    mpg123_format(mh_, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // Walks the whole stream so that the length is counted rather than estimated from the first
    // frames.
    if (mpg123_scan(mh_) != MPG123_OK) return false;
    const off_t length = mpg123_length(mh_);
    if (length <= 0) return false;
    rate_ = static_cast<uint32_t>(rate);
    channels_ = static_cast<uint32_t>(channels);
    lengthFrames_ = length;
    // A 22050 Hz file gives 2^31, half a file frame per output frame; a 48000 Hz file gives about
    // 1.088 frames.
    step_ = (static_cast<uint64_t>(rate_) << 32) / AudioOutput::kMixRate;
    buffer_.resize((kDecodeChunkFrames * 2 + 2) * channels_);
    // Must follow the assignment of lengthFrames_: SeekFrame clamps to it, and a length of zero
    // would mark the stream as ended.
    SeekFrame(0);
    return true;
}

uint32_t Mp3Channel::Flags() const {
    return (channels_ == 1 ? BASS_SAMPLE_MONO : 0) | (loop ? BASS_SAMPLE_LOOP : 0);
}

void Mp3Channel::SeekFrame(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, lengthFrames_);
    bufferIndex_ = 0;
    bufferFrames_ = 0;
    guardAdded_ = false;
    phase_ = 0;
    position_ = frame;
    // Seeking to the very end needs no decoder call; the next mix then finds an empty buffer and
    // produces nothing.
    decoderDone_ = frame >= lengthFrames_;
    if (!decoderDone_ && mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET) < 0) {
        decoderDone_ = true;
    }
}

int Mp3Channel::SetPosition(uint32_t pos) {
    // Rounds down to a whole frame: byte 10 of a stereo file, at 4 bytes a frame, is frame 2.
    SeekFrame(static_cast<int64_t>(pos / BytesPerFrame()));
    return BASS_TRUE;
}

uint32_t Mp3Channel::Position() {
    // Resampling can step past the last frame, so the reported position is held to the length.
    const int64_t frame = std::min(position_, lengthFrames_);
    return static_cast<uint32_t>(std::min<int64_t>(frame * BytesPerFrame(), UINT32_MAX));
}

uint32_t Mp3Channel::LengthBytes() {
    return static_cast<uint32_t>(std::min<int64_t>(lengthFrames_ * BytesPerFrame(), UINT32_MAX));
}

bool Mp3Channel::Refill() {
    if (decoderDone_) return false;
    // Drop played frames; an index beyond the buffer means frames still to be skipped.
    if (bufferIndex_ >= bufferFrames_) {
        bufferIndex_ -= bufferFrames_;
        bufferFrames_ = 0;
    } else if (bufferIndex_ > 0) {
        // The callers refill with at most one unplayed frame left, so that frame, a full chunk of
        // 4096 and the guard fit the buffer. When resampling, it is still the left neighbour of
        // the next output frame.
        memmove(buffer_.data(), buffer_.data() + bufferIndex_ * channels_,
                (bufferFrames_ - bufferIndex_) * BytesPerFrame());
        bufferFrames_ -= bufferIndex_;
        bufferIndex_ = 0;
    }
    for (int attempt = 0; attempt < kMaxFruitlessReads; ++attempt) {
        size_t done = 0;
        const int err = mpg123_read(mh_, reinterpret_cast<unsigned char*>(
                                             buffer_.data() + bufferFrames_ * channels_),
                                    kDecodeChunkFrames * BytesPerFrame(), &done);
        const size_t frames = done / BytesPerFrame();
        bufferFrames_ += frames;
        // Tested after the frames are counted, so samples delivered together with the end are
        // kept.
        if (err == MPG123_DONE) break;
        if (frames > 0) return true;
    }
    // The end: keep a copy of the last frame as the successor interpolation reads.
    decoderDone_ = true;
    // Returns true once more so the caller can play what is left; decoderDone_ makes the next call
    // return false.
    if (bufferFrames_ > 0 && bufferIndex_ < bufferFrames_) {
        memcpy(buffer_.data() + bufferFrames_ * channels_,
               buffer_.data() + (bufferFrames_ - 1) * channels_, BytesPerFrame());
        ++bufferFrames_;
        guardAdded_ = true;
        return true;
    }
    return false;
}

uint32_t Mp3Channel::Mix(int32_t* acc, uint32_t frames) {
    return rate_ == AudioOutput::kMixRate ? MixSameRate(acc, frames) : MixResampled(acc, frames);
}

uint32_t Mp3Channel::MixSameRate(int32_t* acc, uint32_t frames) {
    uint32_t produced = 0;
    while (produced < frames) {
        // The guard is a duplicate, so it is left out of the playable range and would otherwise be
        // heard as an extra frame.
        const size_t end = bufferFrames_ - (guardAdded_ ? 1 : 0);
        if (bufferIndex_ >= end) {
            // A guard means the decoder has finished. After a successful refill the range is
            // computed again, as the buffer has changed.
            if (guardAdded_ || !Refill()) break;
            continue;
        }
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(end - bufferIndex_, frames - produced));
        const int16_t* src = buffer_.data() + bufferIndex_ * channels_;
        int32_t* dst = acc + static_cast<size_t>(produced) * 2;
        if (channels_ == 2) {
            for (uint32_t i = 0; i < n * 2; ++i) dst[i] += src[i];
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                dst[2 * i] += src[i];
                dst[2 * i + 1] += src[i];
            }
        }
        produced += n;
        bufferIndex_ += n;
        position_ += n;
    }
    return produced;
}

uint32_t Mp3Channel::MixResampled(int32_t* acc, uint32_t frames) {
    uint32_t produced = 0;
    while (produced < frames) {
        // Interpolation reads the current frame and its successor, so two must be buffered.
        if (bufferIndex_ + 1 >= bufferFrames_) {
            if (guardAdded_ || !Refill()) break;
            continue;
        }
        const int16_t* buf = buffer_.data();
        const size_t ch = channels_;
        while (produced < frames && bufferIndex_ + 1 < bufferFrames_) {
            const int16_t* a = buf + bufferIndex_ * ch;
            const int16_t* b = a + ch;
            // Neighbours up to 65535 apart times a 16-bit fraction need more than 32 bits.
            const int64_t f = static_cast<int64_t>(phase_ >> kInterpolationShift);
            // Halfway between 1000 and 2000 the weight is 32768, and 1000 * 32768 >> 16 adds 500,
            // giving 1500.
            const int32_t left = a[0] + static_cast<int32_t>(((int64_t{b[0]} - a[0]) * f) >> kInterpolationShift);
            const int32_t right =
                ch == 2 ? a[1] + static_cast<int32_t>(((int64_t{b[1]} - a[1]) * f) >> kInterpolationShift) : left;
            acc[2 * produced] += left;
            acc[2 * produced + 1] += right;
            ++produced;
            phase_ += step_;
            // The whole part moves the buffer index and the file position alike, which keeps
            // position_ the frame at bufferIndex_. At 48000 Hz, a phase of 0.95 plus 1.088
            // advances two frames and keeps about 0.038.
            const uint64_t advance = phase_ >> 32;
            phase_ &= kPhaseOne - 1;
            bufferIndex_ += advance;
            position_ += static_cast<int64_t>(advance);
        }
    }
    return produced;
}

// Consumes the same buffer and position as Mix, so frames taken here are not mixed later unless
// the channel seeks back. The out array needs room for frames times channels_ samples.
size_t Mp3Channel::DecodeNative(int16_t* out, size_t frames) {
    size_t written = 0;
    while (written < frames) {
        const size_t end = bufferFrames_ - (guardAdded_ ? 1 : 0);
        if (bufferIndex_ >= end) {
            if (guardAdded_ || !Refill()) break;
            continue;
        }
        const size_t n = std::min(end - bufferIndex_, frames - written);
        memcpy(out + written * channels_, buffer_.data() + bufferIndex_ * channels_,
               n * BytesPerFrame());
        written += n;
        bufferIndex_ += n;
        position_ += static_cast<int64_t>(n);
    }
    return written;
}
