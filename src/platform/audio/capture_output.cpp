/*
 * Pulls sound from the mixer on the caller's thread and writes it to an optional WAV file. Open
 * restarts the frame count and writes a provisional header, MixFrames appends and counts, and
 * Close rewrites the header with the final count.
 */
#include <cstdio>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output_device.h"
#include "platform/audio/wav_header.h"

namespace {
constexpr uint32_t kCaptureBlockFrames = 4096;
}

void CaptureOutput::FileCloser::operator()(FILE* f) const { fclose(f); }

bool CaptureOutput::Open() {
    frames_ = 0;
    // Without a path, frames are still mixed and counted, just not written.
    if (wavPath_.empty()) return true;
    file_.reset(fopen(wavPath_.c_str(), "wb"));
    if (!file_) return false;
    // Sizes are filled in on Close, once they are known.
    const WavHeader header = MakeWavHeader(0);
    return fwrite(&header, sizeof header, 1, file_.get()) == 1;
}

void CaptureOutput::Close() {
    if (!file_) return;
    const WavHeader header = MakeWavHeader(frames_);
    fseek(file_.get(), 0, SEEK_SET);
    fwrite(&header, sizeof header, 1, file_.get());
    file_.reset();
}

void CaptureOutput::MixFrames(uint64_t frames) {
    std::vector<int16_t> block(kCaptureBlockFrames * AudioOutput::kMixChannels);
    while (frames > 0) {
        // 10000 frames are mixed as blocks of 4096, 4096 and 1808.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, kCaptureBlockFrames));
        Mixer::Mix(block.data(), n);
        if (file_) fwrite(block.data(), sizeof(int16_t) * AudioOutput::kMixChannels, n, file_.get());
        frames_ += n;
        frames -= n;
    }
}
