#include "platform/audio/module_channel.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_output.h"
#include "platform/audio/openmpt_module.h"

namespace {
// Frames rendered between two position checks: 2.9 ms, shorter than the shortest row a
// module can play (one tick at the fastest tempo, 2.5 s / 255 = 9.8 ms).
constexpr uint32_t kRowCheckFrames = 128;
constexpr int32_t kLoopForever = -1;
}  // namespace

std::unique_ptr<ModuleChannel> ModuleChannel::Create(const uint8_t* data, size_t size) {
    openmpt_module* module = OpenSilentModule(data, size);
    if (!module) return nullptr;
    // At the song's end the module falls silent at once, as a channel that stops should,
    // instead of fading out on the library's own.
    openmpt_module_ctl_set_text(module, "play.at_end", "stop");
    std::unique_ptr<ModuleChannel> channel(new ModuleChannel());
    channel->module_ = module;
    channel->SetLooping(false);
    return channel;
}

ModuleChannel::~ModuleChannel() {
    if (module_) openmpt_module_destroy(module_);
}

void ModuleChannel::SetLooping(bool looping) {
    loop = looping;
    openmpt_module_set_repeat_count(module_, looping ? kLoopForever : 0);
}

uint32_t ModuleChannel::Rate() const { return AudioOutput::kMixRate; }

int ModuleChannel::SetPosition(uint32_t pos) {
    openmpt_module_set_position_order_row(module_,
                                          static_cast<int32_t>(pos & kPackedHalfMask),
                                          static_cast<int32_t>(pos >> kPackedRowShift));
    reportedOrder_ = -1;
    reportedRow_ = -1;
    return BASS_TRUE;
}

uint32_t ModuleChannel::Position() {
    return PackOrderRow(static_cast<uint32_t>(openmpt_module_get_current_order(module_)),
                        static_cast<uint32_t>(openmpt_module_get_current_row(module_)));
}

uint32_t ModuleChannel::LengthBytes() {
    // What the module would take to play once, as 44100 Hz 16-bit stereo bytes.
    const double seconds = openmpt_module_get_duration_seconds(module_);
    const double bytes = seconds * AudioOutput::kMixRate * AudioOutput::kMixChannels * 2;
    return bytes >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(std::max(0.0, bytes));
}

void ModuleChannel::Rewind() { SetPosition(0); }

void ModuleChannel::ReportRow(int32_t order, int32_t row) {
    if (order == reportedOrder_ && row == reportedRow_) return;
    reportedOrder_ = order;
    reportedRow_ = row;
    if (order < 0 || row < 0) return;
    FireSyncs(BASS_SYNC_MUSICPOS,
              PackOrderRow(static_cast<uint32_t>(order), static_cast<uint32_t>(row)));
}

uint32_t ModuleChannel::Mix(int32_t* acc, uint32_t frames) {
    int16_t slice[kRowCheckFrames * 2];
    uint32_t produced = 0;
    while (produced < frames) {
        // The row this slice starts in, reported once the slice proved the song goes on.
        const int32_t order = openmpt_module_get_current_order(module_);
        const int32_t row = openmpt_module_get_current_row(module_);
        const uint32_t want = std::min(kRowCheckFrames, frames - produced);
        const size_t got = openmpt_module_read_interleaved_stereo(
            module_, static_cast<int32_t>(AudioOutput::kMixRate), want, slice);
        if (got > 0) ReportRow(order, row);
        int32_t* dst = acc + static_cast<size_t>(produced) * 2;
        for (size_t i = 0; i < got * 2; ++i) dst[i] += slice[i];
        produced += static_cast<uint32_t>(got);
        if (got < want) break;
    }
    return produced;
}
