#pragma once
// Where the mixed sound goes. Chosen before BASS_Init, by AudioOutput::Select or else by the
// environment: TESSALY_AUDIO=device (the default: SDL2 playback, falling back to the null
// output when no sound device opens), TESSALY_AUDIO=null, or TESSALY_AUDIO=capture with
// TESSALY_AUDIO_CAPTURE=<file.wav>.

#include <cstdint>

enum class AudioOutputKind : uint8_t {
    Device,   // real playback through SDL2
    Null,     // no device: a thread mixes and discards in step with the wall clock
    Capture,  // mixed only on demand, in step with a fixed-step demo clock; optional WAV file
};

namespace AudioOutput {

constexpr uint32_t kMixRate = 44100;
constexpr uint32_t kMixChannels = 2;

// Applies to the next BASS_Init. wavPath: the capture file (null or empty = keep nothing).
void Select(AudioOutputKind kind, const char* wavPath);
// Forgets a Select, so the environment decides again.
void ClearSelection();

// The output BASS_Init opened (Null also after a failed device).
AudioOutputKind Current();

// Capture output: mixes up to the given demo time (frames = round(seconds * 44100) since the
// output opened) and appends them to the WAV file. Returns the frames mixed by this call, or
// -1 when the capture output is not open. Times before the last one mix nothing.
int64_t CaptureUntil(double seconds);
// Capture output: mixes exactly this many frames. Returns them, or -1 when not capturing.
int64_t CaptureFrames(uint32_t frames);

// Frames mixed since the output opened (every output counts).
uint64_t FramesMixed();

}  // namespace AudioOutput
