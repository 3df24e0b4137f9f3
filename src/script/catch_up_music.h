#pragma once
// The script's music while the time line catches up: the music commands met on the way are
// noted instead of played, and when the catch-up ends the tune they would have left playing
// starts where it would be by then (an MP3 at the seconds since it started, a module at the
// order and row it would have reached). Loads and frees still run: they take no time.

#include <cstdint>

#include "script/script_command.h"

namespace CatchUpMusic {

// The restarted time line decides what plays; the tune that plays now plays on meanwhile, so
// that End can leave it untouched when the time line would have it play just like that.
void Begin();
// PLAYMUSIC, STOPMUSIC, SKIPTO and SKIPTOTIME met at time line point time.
void Play(const ScriptCommand& command, float time);
void Stop();
void SkipTo(const ScriptCommand& command, float time);
void SkipToTime(const ScriptCommand& command, float time);
// LOADMP3 or LOADTRACK of the tune that plays now, from the file it was read from, as the
// same kind of music: the data is kept and the command is skipped.
bool KeepsLoad(const ScriptCommand& command);
// LOADMP3, LOADTRACK or FREEMUSIC of a tune: its old data will not be played.
void Forget(const Tune* tune);

// SYNC (order, row) at demo time now: whether the noted module has got there by now, and
// then the time line point at which it did (never before since nor after now).
bool Reached(int32_t order, int32_t row, float now, float since, float* at);

// The catch-up is over at demo time now: plays what was noted. The tune that played on is
// left alone when it is the one noted and is (nearly) where the time line puts it; else it
// is moved there, or stopped for another.
void End(float now);
// Forgets everything noted (the tunes are going away).
void Clear();

}  // namespace CatchUpMusic
