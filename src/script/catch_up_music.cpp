#include "script/catch_up_music.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "fx/runtime_state.h"
#include "music/music_player.h"
#include "platform/audio/module_timeline.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "script/script_listeners.h"
#include "script/script_music.h"
#include "script/script_state.h"
#include "script/tune.h"

namespace {

// A tune this close to where the time line wants it plays on: a seek would be heard more
// than the difference.
constexpr double kKeepWithin = 0.1;

// What the music commands met so far would have left playing.
struct Noted {
    Tune* tune = nullptr;  // null: nothing plays
    bool module = false;
    bool loop = false;
    float since = 0.0f;    // time line point from which it plays on from the place below
    int32_t order = 0;     // modules: where it started playing at that point
    int32_t row = 0;
    float seconds = 0.0f;  // streams: the stream time at that point
    std::unique_ptr<ModuleTimeline> timeline;  // modules: answers where it got to
};

Noted g_noted;

void StorePosition(int32_t order, int32_t row) {
    GetRuntimeState().musicOrder.store(order, std::memory_order_relaxed);
    GetRuntimeState().musicRow.store(row, std::memory_order_relaxed);
}

void FailedToPlay(const Tune& tune) { ErrorBox("%s : %s", tune.name.get(), "Failed to play tune"); }

// The tune that plays now is the one noted, still sounding, nearly where it would be by now
// and (a module) looping as noted.
bool PlaysOnAsNoted(const Tune& tune, float now) {
    const ScriptState& state = GetScriptState();
    const RuntimeState& shared = GetRuntimeState();
    if (&tune != state.currentTune || shared.streamPlaying == g_noted.module) return false;
    if (!g_noted.module) {
        if (!MusicPlayer::StreamIsPlaying()) return false;
        const double wanted = g_noted.seconds + std::max(now - g_noted.since, 0.0f);
        return std::fabs(static_cast<double>(MusicPlayer::GetStreamTime()) - wanted) <= kKeepWithin;
    }
    if (!MusicPlayer::ModuleIsPlaying() || !g_noted.timeline || state.currentLoop != g_noted.loop) return false;
    ModuleTimeline& timeline = *g_noted.timeline;
    const ModuleTimeline::Place place = timeline.After(g_noted.order, g_noted.row, now - g_noted.since, g_noted.loop);
    if (place.ended) return false;
    // Before its first row is reported the module is at its start.
    const int32_t order = std::max(shared.musicOrder.load(std::memory_order_relaxed), 0);
    const int32_t row = std::max(shared.musicRow.load(std::memory_order_relaxed), 0);
    // The row reported last may be the one before the place: rows are reported as they start.
    if (place.order == order && (place.row == row || place.row == row + 1)) return true;
    return std::fabs(timeline.SecondsAt(place.order, place.row) - timeline.SecondsAt(order, row)) <= kKeepWithin;
}

void StartModule(Tune& tune, float now) {
    if (!g_noted.timeline || MusicPlayer::LoadModule(tune.data.get(), tune.size) != 0) {
        FailedToPlay(tune);
        return;
    }
    const ModuleTimeline::Place place =
        g_noted.timeline->After(g_noted.order, g_noted.row, now - g_noted.since, g_noted.loop);
    MusicPlayer::SetSyncListener(&ScriptSyncListener());
    StorePosition(place.order, place.row);
    if (place.ended) {
        // Played through by now: nothing is heard, and the position stays on its last row.
        MusicPlayer::FreeModule();
        return;
    }
    MusicPlayer::SetModulePosition(place.order, place.row, g_noted.loop);
    GetScriptState().currentTune = &tune;
    GetScriptState().currentLoop = g_noted.loop;
}

void StartStream(Tune& tune, float now) {
    if (MusicPlayer::LoadStream(tune.data.get(), tune.size) != 0) {
        FailedToPlay(tune);
        return;
    }
    MusicPlayer::SeekStream(g_noted.seconds + std::max(now - g_noted.since, 0.0f));
    RuntimeState& shared = GetRuntimeState();
    shared.debugMusicTime = -1.0f;
    shared.streamPlaying = true;
    GetScriptState().currentTune = &tune;
}

}  // namespace

namespace CatchUpMusic {

void Begin() { Clear(); }

void Play(const ScriptCommand& command, float time) {
    Tune* tune = FindCommandTune(command);
    if (!tune) return;
    Clear();
    g_noted.tune = tune;
    g_noted.module = (tune->kind & Tune::kKindModule) != 0;
    g_noted.loop = command.loop;
    g_noted.since = time;
    if (g_noted.module && tune->data.get()) g_noted.timeline = ModuleTimeline::Create(tune->data.get(), tune->size);
}

void Stop() { Clear(); }

void SkipTo(const ScriptCommand& command, float time) {
    if (!g_noted.tune || !g_noted.module) return;
    g_noted.since = time;
    g_noted.order = command.order;
    g_noted.row = command.row;
    g_noted.loop = false;  // a skip plays on without looping
}

void SkipToTime(const ScriptCommand& command, float time) {
    Trace("SKIPTOTIME %.2f\n", command.seconds);
    if (!g_noted.tune || g_noted.module) return;
    g_noted.since = time;
    g_noted.seconds = command.seconds;
}

bool KeepsLoad(const ScriptCommand& command) {
    const Tune* tune = command.tune ? TuneList::Find(command.tune->name.get()) : nullptr;
    // Once the catch-up has played the tune, a load stops it, as it does in play.
    if (!tune || tune != GetScriptState().currentTune || tune == g_noted.tune || !tune->data.get()) return false;
    const bool stream = command.opcode == kOpLoadMp3;
    if (stream != GetRuntimeState().streamPlaying) return false;
    if (!(tune->kind & (stream ? Tune::kKindStream : Tune::kKindModule))) return false;
    if (tune->file != CommandTuneFile(command)) return false;
    Trace("%s keeps %s\n", tune->name.get(), tune->file.c_str());
    return true;
}

void Forget(const Tune* tune) {
    if (tune && tune == g_noted.tune) Clear();
}

bool Reached(int32_t order, int32_t row, float now, float since, float* at) {
    *at = since;
    if (!g_noted.tune || !g_noted.module || !g_noted.timeline) {
        // No module would be playing: the position is the "none yet" of a fresh PLAYMUSIC.
        return -1 > order || (-1 == order && -1 >= row);
    }
    ModuleTimeline& timeline = *g_noted.timeline;
    const ModuleTimeline::Place place = timeline.After(g_noted.order, g_noted.row, now - g_noted.since, g_noted.loop);
    if (!(place.order > order || (place.order == order && place.row >= row))) return false;
    const double offset = timeline.SecondsAt(order, row) - timeline.SecondsAt(g_noted.order, g_noted.row);
    const float reached = g_noted.since + static_cast<float>(offset);
    *at = std::clamp(reached, since, std::max(since, now));
    return true;
}

void End(float now) {
    Tune* const tune = g_noted.tune;
    if (tune && tune->data.get() && PlaysOnAsNoted(*tune, now)) {
        Trace("%s plays on\n", tune->name.get());
        Clear();
        return;
    }
    StopCurrentTune();
    if (tune) {
        Trace("PLAYMUSIC %s\n", tune->name.get());
        if (!tune->data.get()) FailedToPlay(*tune);
        else if (g_noted.module) StartModule(*tune, now);
        else StartStream(*tune, now);
    }
    Clear();
}

void Clear() {
    g_noted.tune = nullptr;
    g_noted.module = false;
    g_noted.loop = false;
    g_noted.since = 0.0f;
    g_noted.order = 0;
    g_noted.row = 0;
    g_noted.seconds = 0.0f;
    g_noted.timeline.reset();
}

}  // namespace CatchUpMusic
