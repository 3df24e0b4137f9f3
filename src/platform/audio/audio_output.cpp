/*
 * Decides where mixed sound goes, opens and closes that output, and mixes on demand for the
 * capture output. A choice made through Select wins over the environment; it is read only when an
 * output opens, so a later change waits for the next open. One process-wide state holds both the
 * choice and the open device.
 */
#include "platform/audio/audio_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/audio/output_device.h"
#include "platform/audio/output_selection.h"
#include "platform/base/trace.h"

namespace {

constexpr int kNoSoundDevice = 0;

struct Selection {
    bool chosen = false;
    AudioOutputKind kind = AudioOutputKind::Device;
    std::string wavPath;
};

struct OutputState_ {
    Selection selection;
    AudioOutputKind current = AudioOutputKind::Null;
    std::unique_ptr<OutputDevice> device;
    CaptureOutput* capture = nullptr;  // the device, when it is the capture output
};

// Never destroyed, like the mixer: BASS_Free may come from a static destructor.
OutputState_& Out() {
    static OutputState_& state = *new OutputState_;
    return state;
}

// TESSALY_AUDIO=device|null|capture, TESSALY_AUDIO_CAPTURE=<file.wav>.
Selection FromEnvironment() {
    Selection s;
    const char* kind = getenv("TESSALY_AUDIO");
    // An unset or unknown value leaves the kind at Device.
    if (kind && strcmp(kind, "null") == 0) s.kind = AudioOutputKind::Null;
    if (kind && strcmp(kind, "capture") == 0) s.kind = AudioOutputKind::Capture;
    const char* path = getenv("TESSALY_AUDIO_CAPTURE");
    if (path) s.wavPath = path;
    return s;
}

}  // namespace

void AudioOutput::Select(AudioOutputKind kind, const char* wavPath) {
    Out().selection = Selection{true, kind, wavPath ? wavPath : ""};
}

void AudioOutput::ClearSelection() { Out().selection = Selection{}; }

AudioOutputKind AudioOutput::Current() { return Out().current; }

bool AudioOutput::OpenSelected(int device) {
    OutputState_& o = Out();
    const Selection s = o.selection.chosen ? o.selection : FromEnvironment();
    // Device 0 forces the null output, even over an explicit Select.
    AudioOutputKind kind = device == kNoSoundDevice ? AudioOutputKind::Null : s.kind;
    // Reset before opening, because an output's thread may start mixing as soon as it is open.
    Mixer::ResetFramesMixed();
    if (kind == AudioOutputKind::Device) {
        o.device = MakeSdlOutput();
        if (!o.device->Open()) {
            // A machine without sound still plays the demo, silently and in time; said once.
            static bool said = false;
            if (!said) fputs("tessaly: no sound device: playing without sound\n", stderr);
            said = true;
            Trace("No sound device, playing without sound\n");
            // Falls into the Null branch below, which replaces the device that did not open.
            kind = AudioOutputKind::Null;
        }
    }
    if (kind == AudioOutputKind::Capture) {
        auto capture = std::make_unique<CaptureOutput>(s.wavPath);
        if (!capture->Open()) return false;
        // Taken before the move, which leaves the local pointer null; o.device owns the object.
        o.capture = capture.get();
        o.device = std::move(capture);
    }
    if (kind == AudioOutputKind::Null) {
        o.device = MakeNullOutput();
        if (!o.device->Open()) return false;
    }
    o.current = kind;
    return true;
}

void AudioOutput::CloseCurrent() {
    OutputState_& o = Out();
    if (o.device) o.device->Close();
    o.device.reset();
    // The capture output died with the device; null makes the capture calls return -1.
    o.capture = nullptr;
    o.current = AudioOutputKind::Null;
}

int64_t AudioOutput::CaptureFrames(uint32_t frames) {
    CaptureOutput* capture = Out().capture;
    if (!capture) return -1;
    capture->MixFrames(frames);
    return frames;
}

int64_t AudioOutput::CaptureUntil(double seconds) {
    CaptureOutput* capture = Out().capture;
    if (!capture) return -1;
    // Rounding the target, not each step, keeps the sound exactly in step with any frame rate.
    const uint64_t targetFrames =
        static_cast<uint64_t>(std::llround(std::max(0.0, seconds) * kMixRate));
    // Also keeps the unsigned subtraction below from wrapping.
    if (targetFrames <= capture->Frames()) return 0;
    // In steps of 1/64 s (689.0625 frames) the first seven calls mix 689 frames each, reaching
    // 4823; the eighth has the target 5513 and mixes 690.
    const uint64_t frames = targetFrames - capture->Frames();
    capture->MixFrames(frames);
    return static_cast<int64_t>(frames);
}

uint64_t AudioOutput::FramesMixed() { return Mixer::FramesMixed(); }
