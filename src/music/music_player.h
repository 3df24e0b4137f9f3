#pragma once
// The script's music: one tracker module or one MP3 stream at a time, played from a block
// of memory that the caller keeps alive while it plays. Modules report every row back to a
// sync listener; streams are positioned in seconds.

#include <cstdint>

class MusicSyncListener {
public:
    // Called from the music library's mixing thread at every row of every order.
    virtual void OnMusicPosition(int order, int row) = 0;

protected:
    ~MusicSyncListener() = default;
};

namespace MusicPlayer {

// All return 0 on success and -1 on failure unless said otherwise.
int Init(void* window);
int Shutdown();

int LoadModule(const void* data, uint32_t size);
int FreeModule();
int PlayModule(bool loop);
int SetModulePosition(int order, int row, bool loop);
int StopModule();
// Whether the module's channel is sounding now (not stopped, paused or at its end).
bool ModuleIsPlaying();
void SetSyncListener(MusicSyncListener* listener);

int LoadStream(const void* data, uint32_t size);
int FreeStream();
int PlayStream();
int StopStream();
int SeekStream(float seconds);
float GetStreamTime();
// Whether the stream's channel is sounding now (not stopped, paused or at its end).
bool StreamIsPlaying();

// Holds the module or stream being played, alone; PlayModule or PlayStream resumes it.
int Pause();

}  // namespace MusicPlayer
