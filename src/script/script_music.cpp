/*
 * Runs the script's music commands against MusicPlayer, with one tune at most being current. Two
 * shared values tell what is playing: currentTune is null for silence, and otherwise streamPlaying
 * picks between the stream calls and the module calls. They must change together with the player,
 * so loading over, freeing or replacing the current tune goes through StopCurrentTune.
 */
#include "script/script_music.h"

#include <string>

#include "fx/runtime_state.h"
#include "music/music_player.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "script/script_listeners.h"
#include "script/script_state.h"
#include "script/tune.h"

namespace {
constexpr char kMusicDirectory[] = "data/Music/";
}  // namespace

Tune* FindCommandTune(const ScriptCommand& command) {
    // The parsed pointer supplies the name and the list is asked again at run time; the message
    // takes the name as written, since there may be no tune to ask.
    Tune* tune = command.tune ? TuneList::Find(command.tune->name.get()) : nullptr;
    if (!tune) {
        ErrorBox("%s : %s", command.tuneName.get() ? command.tuneName.get() : "", "Tune instance not found");
    }
    return tune;
}

std::string CommandTuneFile(const ScriptCommand& command) {
    return std::string(kMusicDirectory) + (command.text.get() ? command.text.get() : "");
}

// Does nothing without a current tune, so callers need not check. Only the stream branch clears
// the flag, as it is already false for a module.
void StopCurrentTune() {
    ScriptState& state = GetScriptState();
    if (!state.currentTune) return;
    RuntimeState& shared = GetRuntimeState();
    if (shared.streamPlaying) {
        MusicPlayer::StopStream();
        MusicPlayer::FreeStream();
        shared.streamPlaying = false;
    } else {
        MusicPlayer::StopModule();
        MusicPlayer::FreeModule();
    }
    state.currentTune = nullptr;
}

void RunLoadTune(const ScriptCommand& command) {
    Tune* tune = FindCommandTune(command);
    if (!tune) return;
    Trace("LOADMP3 %s %s\n", tune->name.get(), command.text.get());
    // A tune that is playing is stopped before its data goes.
    if (tune == GetScriptState().currentTune) StopCurrentTune();
    const std::string path = CommandTuneFile(command);
    if (tune->Load(path.c_str()) != 0) {
        ErrorBox("%s : %s", path.c_str(), "Error loading Music");
        return;
    }
    tune->kind |= command.opcode == kOpLoadMp3 ? Tune::kKindStream : Tune::kKindModule;
    tune->file = path;
    GetRuntimeState().debugMusicTime = -1.0f;
}

void RunFreeMusic(const ScriptCommand& command) {
    Tune* tune = FindCommandTune(command);
    if (!tune) return;
    if (tune == GetScriptState().currentTune) StopCurrentTune();
    tune->Free();
}

void RunPlayMusic(const ScriptCommand& command) {
    Tune* tune = FindCommandTune(command);
    if (!tune) return;
    Trace("PLAYMUSIC %s\n", tune->name.get());
    // The old tune stops before the new one is tried, so a tune that fails to start leaves
    // silence.
    StopCurrentTune();
    ScriptState& state = GetScriptState();
    RuntimeState& shared = GetRuntimeState();
    // A tune without data (never loaded, failed or freed) cannot be played.
    if (tune->kind & Tune::kKindModule) {
        if (tune->data.get() && MusicPlayer::LoadModule(tune->data.get(), tune->size) == 0) {
            MusicPlayer::SetSyncListener(&ScriptSyncListener());
            // -1 means no row reported yet. It is stored before PlayModule, so that it cannot
            // overwrite a position the listener records from the music thread.
            shared.musicOrder.store(-1, std::memory_order_relaxed);
            shared.musicRow.store(-1, std::memory_order_relaxed);
            MusicPlayer::PlayModule(command.loop);
            state.currentTune = tune;
            state.currentLoop = command.loop;
            return;
        }
    } else if (tune->data.get() && MusicPlayer::LoadStream(tune->data.get(), tune->size) == 0) {
        MusicPlayer::PlayStream();
        shared.debugMusicTime = -1.0f;
        shared.streamPlaying = true;
        state.currentTune = tune;
        return;
    }
    ErrorBox("%s : %s", tune->name.get(), "Failed to play tune");
}

void RunSkipTo(const ScriptCommand& command) {
    if (GetScriptState().currentTune && !GetRuntimeState().streamPlaying) {
        MusicPlayer::SetModulePosition(command.order, command.row, false);
        // The jump passes false for looping, and the catch-up compares currentLoop when it decides
        // whether a module may play on, so the two must agree.
        GetScriptState().currentLoop = false;
    }
}

void RunSkipToTime(const ScriptCommand& command) {
    Trace("SKIPTOTIME %.2f\n", command.seconds);
    // Only a stream can be moved by seconds; with a module or nothing playing the command is
    // traced and has no effect.
    if (GetScriptState().currentTune && GetRuntimeState().streamPlaying) {
        MusicPlayer::SeekStream(command.seconds);
    }
}
