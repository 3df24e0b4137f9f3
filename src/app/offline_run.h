#pragma once
// Start-up and shutdown of a run without a window or sound device, as the frame, render and
// check commands make it: frames go to a headless presenter at the chosen size, sound to the
// null or the capture output.

#include "platform/audio/audio_output.h"
#include "platform/d3d/headless_presenter.h"

struct PlayOptions;

// Enters the demo directory, then starts up exactly as playing does (including the time line's
// runs to -1 and 0). 0, or -1 after the messages saying why (the shutdown is still needed).
int OfflineStartUp(const PlayOptions& options, const char* commandName, AudioOutputKind audio, const char* wavPath);
// The shutdown sequence; safe after a failed start-up.
void OfflineShutDown();
// The frames presented so far.
const D3DReference::HeadlessPresenter& OfflineFrames();
