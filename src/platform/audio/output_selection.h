#pragma once
// Opening and closing the chosen output, for BASS_Init and BASS_Free.

#include "platform/audio/audio_output.h"

namespace AudioOutput {
// device 0 asks for no sound at all (the null output). False when nothing could be opened.
bool OpenSelected(int device);
void CloseCurrent();
}  // namespace AudioOutput
