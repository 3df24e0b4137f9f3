#pragma once
// Start-up and shutdown of a run without a window or sound device, as the frame, render and
// check commands make it: frames go to a headless presenter at the chosen size, sound to the
// null or the capture output.

#include "platform/audio/audio_output.h"
#include "platform/d3d/headless_presenter.h"

struct PlayOptions;

// Demo time at which a run given no --to stops when the script has not ended by then. A script
// may end by waiting for a time it never reaches (SYNCTIME 1E30 holds the last picture until
// Escape), which would render forever; an hour is far past any demo, and --to goes further.
constexpr double kOpenEndedRunEnd = 3600.0;

// Where the fixed-step frames of render and bench stop: --to, else kOpenEndedRunEnd (or the
// first frame's time when that comes later).
double OfflineEndTime(const PlayOptions& options);
// Says on stderr that a run given no --to stopped at kOpenEndedRunEnd.
void SayOpenEndReached(const char* commandName);

// Enters the demo directory, then starts up exactly as playing does (including the time line's
// runs to -1 and 0). 0, or -1 after the messages saying why (the shutdown is still needed).
int OfflineStartUp(const PlayOptions& options, const char* commandName, AudioOutputKind audio, const char* wavPath);
// The shutdown sequence; safe after a failed start-up.
void OfflineShutDown();
// The frames presented so far.
const D3DOutput::HeadlessPresenter& OfflineFrames();
