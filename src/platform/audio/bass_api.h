#pragma once
// Our own stand-in of the version-1 calls of the closed audio library the demo was written
// against: the same names, arguments and results, played by our mixer over SDL2, libmpg123
// and libopenmpt. Positions are 32-bit byte offsets (streams) or packed order and row
// (modules). Every call is safe from any thread; sync procedures run on the mixing thread.

#include <cstdint>

using HMUSIC = uint32_t;   // a loaded tracker module; 0 = none
using HSTREAM = uint32_t;  // a decoded sample stream; 0 = none
using HSYNC = uint32_t;    // a sync set on a channel; 0 = none

// Results that are truth values use 1 for success and 0 for failure.
constexpr int BASS_TRUE = 1;
constexpr int BASS_FALSE = 0;

// Sample format flags (results of BASS_ChannelGetFlags).
constexpr uint32_t BASS_SAMPLE_8BITS = 1;
constexpr uint32_t BASS_SAMPLE_MONO = 2;
constexpr uint32_t BASS_SAMPLE_LOOP = 4;

// Module flags.
constexpr uint32_t BASS_MUSIC_LOOP = 4;

// Stream flags: allow exact seeking in MP3 streams (ours always are).
constexpr uint32_t BASS_MP3_SETPOS = 0x20000;

// Sync types. MUSICPOS's parameter: order in the low 16 bits, row in the high 16 bits,
// 0xFFFF in either half matching every order or every row.
constexpr uint32_t BASS_SYNC_MUSICPOS = 0;
constexpr uint32_t BASS_SYNC_END = 2;

// Position argument of BASS_MusicPlayEx meaning "where the module is now".
constexpr uint32_t BASS_POS_CURRENT = 0xFFFFFFFF;

// Called on the mixing thread: sync handle, channel, data (the packed module position for
// MUSICPOS syncs), the user value given to BASS_ChannelSetSync.
using SYNCPROC = void (*)(HSYNC handle, uint32_t channel, uint32_t data, uint32_t user);

// device: -1 = the default output; freq must be 44100 (the mixer's rate); window unused.
int BASS_Init(int device, uint32_t freq, uint32_t flags, void* window);
void BASS_Free();

// Whole-output control. Stop halts the output and stops every channel (they keep their
// positions); Pause halts the output and pauses the playing channels; Start runs the output
// again and resumes the paused channels.
int BASS_Start();
int BASS_Stop();
int BASS_Pause();

// mem: 1 = file points at length bytes in memory (copied, the caller may free them), 0 = file
// is a path. offset skips that many bytes first. Returns 0 for anything that is not a module.
HMUSIC BASS_MusicLoad(int mem, const void* file, uint32_t offset, uint32_t length, uint32_t flags);
void BASS_MusicFree(HMUSIC handle);
// pos: order in the low 16 bits, row in the high 16 bits, or BASS_POS_CURRENT.
// flags: BASS_MUSIC_LOOP or 0. reset is accepted and has no further effect.
int BASS_MusicPlayEx(HMUSIC handle, uint32_t pos, int flags, int reset);

// Same mem/file/offset/length conventions, except that a memory block is not copied: the
// stream decodes from it, so it must stay valid until BASS_StreamFree (or BASS_Free). Returns 0
// for anything that is not an MP3.
HSTREAM BASS_StreamCreateFile(int mem, const void* file, uint32_t offset, uint32_t length,
                              uint32_t flags);
void BASS_StreamFree(HSTREAM handle);
// flush 1 = start again from the beginning, 0 = carry on from the current position.
// flags: BASS_SAMPLE_LOOP or 0.
int BASS_StreamPlay(HSTREAM handle, int flush, uint32_t flags);
// Decoded length in bytes of the file's own sample format; 0xFFFFFFFF for a bad handle.
uint32_t BASS_StreamGetLength(HSTREAM handle);

HSYNC BASS_ChannelSetSync(uint32_t handle, uint32_t type, uint32_t param, SYNCPROC proc,
                          uint32_t user);
int BASS_ChannelRemoveSync(uint32_t handle, HSYNC sync);
// Any out-pointer may be null. freq: the channel's sample rate; volume 0..100; pan -100..100.
int BASS_ChannelGetAttributes(uint32_t handle, uint32_t* freq, uint32_t* volume, int* pan);
// BASS_SAMPLE_MONO / BASS_SAMPLE_8BITS / BASS_SAMPLE_LOOP as they apply to the channel.
uint32_t BASS_ChannelGetFlags(uint32_t handle);
// Streams: a byte offset in the file's own format. Modules: packed order and row.
int BASS_ChannelSetPosition(uint32_t handle, uint32_t pos);
uint32_t BASS_ChannelGetPosition(uint32_t handle);
// 1 playing, 3 paused, 0 stopped or unknown.
uint32_t BASS_ChannelIsActive(uint32_t handle);
// One channel alone: Pause holds a playing channel where it is, and it stays held through
// BASS_Start until Resume (or a play call) lets it go on; the output and other channels run on.
int BASS_ChannelPause(uint32_t handle);
int BASS_ChannelResume(uint32_t handle);

constexpr uint32_t BASS_ACTIVE_STOPPED = 0;
constexpr uint32_t BASS_ACTIVE_PLAYING = 1;
constexpr uint32_t BASS_ACTIVE_PAUSED = 3;
