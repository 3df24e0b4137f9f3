// Any bytes given to stream and module creation: either no handle, or a channel that decodes,
// seeks and mixes a little without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>

#include "platform/audio/audio_output.h"
#include "platform/audio/bass_api.h"
#include "platform/audio/module_timeline.h"

namespace {

// Bigger inputs only slow the fuzzer down; nothing in the decoders depends on sheer size.
constexpr size_t kMaxInput = 1 << 20;
constexpr uint32_t kMixFrames = 4096;

void NoteRow(HSYNC, uint32_t, uint32_t, uint32_t) {}

bool Open() {
    AudioOutput::Select(AudioOutputKind::Capture, nullptr);
    return BASS_Init(-1, AudioOutput::kMixRate, 0, nullptr) == BASS_TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool open = Open();
    if (!open || size > kMaxInput) return 0;
    const uint32_t length = static_cast<uint32_t>(size);

    const HSTREAM stream = BASS_StreamCreateFile(BASS_TRUE, data, 0, length, BASS_MP3_SETPOS);
    if (stream) {
        BASS_StreamPlay(stream, BASS_FALSE, 0);
        AudioOutput::CaptureFrames(kMixFrames);
        BASS_ChannelSetPosition(stream, BASS_StreamGetLength(stream) / 2 + 1);
        AudioOutput::CaptureFrames(kMixFrames);
        BASS_ChannelGetPosition(stream);
        BASS_StreamFree(stream);
    }

    const HMUSIC music = BASS_MusicLoad(BASS_TRUE, data, 0, length, 0);
    if (music) {
        BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, 0xFFFFFFFF, NoteRow, 0);
        BASS_MusicPlayEx(music, 0, BASS_MUSIC_LOOP, BASS_FALSE);
        AudioOutput::CaptureFrames(kMixFrames);
        BASS_MusicPlayEx(music, 1 | (2u << 16), 0, BASS_FALSE);
        AudioOutput::CaptureFrames(kMixFrames);
        BASS_MusicFree(music);
    }

    // The catch-up's questions: where a module is after a while, once or looping, and past its end.
    if (const auto timeline = ModuleTimeline::Create(data, size)) {
        timeline->SecondsAt(1, 2);
        timeline->After(1, 2, 10.0, true);
        timeline->After(0, 0, 1.0e6, false);
    }
    BASS_Start();
    return 0;
}
