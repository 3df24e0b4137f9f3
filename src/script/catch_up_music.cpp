#include "script/catch_up_music.h"

#include <algorithm>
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

void FailedToPlay(const Tune& tune) { ErrorBox("%s : %s", tune.name, "Failed to play tune"); }

void StartModule(Tune& tune, float now) {
    if (!g_noted.timeline || MusicPlayer::LoadModule(tune.data, tune.size) != 0) {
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
}

void StartStream(Tune& tune, float now) {
    if (MusicPlayer::LoadStream(tune.data, tune.size) != 0) {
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

void Begin() {
    StopCurrentTune();
    Clear();
}

void Play(const ScriptCommand& command, float time) {
    Tune* tune = FindCommandTune(command);
    if (!tune) return;
    Clear();
    g_noted.tune = tune;
    g_noted.module = (tune->kind & Tune::kKindModule) != 0;
    g_noted.loop = command.loop;
    g_noted.since = time;
    if (g_noted.module && tune->data) g_noted.timeline = ModuleTimeline::Create(tune->data, tune->size);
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
    if (tune) {
        Trace("PLAYMUSIC %s\n", tune->name);
        if (!tune->data) FailedToPlay(*tune);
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
