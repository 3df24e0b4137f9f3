#pragma once
// What the script runtime keeps that the frame passes read: whether the application is
// active, whether the script's music is an MP3 stream and where it is, and the module
// position for the Space trace. The runtime writes it; the passes only read (and refresh
// the stream time).

#include <atomic>
#include <cstdint>

struct RuntimeState {
    bool appActive = true;       // while false the layer passes draw nothing
    bool streamPlaying = false;  // the current tune plays as an MP3 stream
    float debugMusicTime = -1.0f;
    // Written by the music library's thread at every row, read on the main thread.
    std::atomic<int32_t> musicOrder{-1};
    std::atomic<int32_t> musicRow{-1};
};

RuntimeState& GetRuntimeState();
