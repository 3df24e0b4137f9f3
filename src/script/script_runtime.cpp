/*
 * Walks a cursor along the loaded command list, running commands one after another until one
 * holds, ends the frame, is unknown, or the list runs out. Command handlers answer with a Flow,
 * which Step turns into cursor movement and its return value. Cursor, wait flag and catch-up flag
 * live in the shared ScriptState, so a held command is simply run again by the next Step. In
 * catch-up, effects get the last sync point as their time and music commands go to CatchUpMusic,
 * until a command has to wait. Unload and ReplaceCommands delete the command nodes, so pointers
 * from FirstCommand or CurrentCommand must not be kept across them.
 */
#include "script/script_runtime.h"

#include <cstring>

#include "fx/active_list.h"
#include "fx/effect.h"
#include "fx/key_table.h"
#include "platform/base/number_text.h"
#include "fx/runtime_state.h"
#include "platform/base/app_listeners.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "platform/base/message_origin.h"
#include "platform/base/trace.h"
#include "script/catch_up_music.h"
#include "script/script_music.h"
#include "script/script_state.h"
#include "script/tune.h"

namespace {

// Drawn by DemoControl around the layers; it never enters the active list.
constexpr char kFilterName[] = "FILTER";

// kNext and kNextFrame move the cursor on; kHold and kBadOpcode leave it, so the next Step runs
// the same command again.
enum class Flow {
    kNext,       // the command is done: go on with the next one in this step
    kHold,       // the command waits: the step ends with the cursor on it
    kNextFrame,  // the cursor moved on, but the rest waits for the next frame
    kBadOpcode,
};

bool IsFilter(const Effect* effect) { return strcmp(effect->name, kFilterName) == 0; }

// Walks the registry, not the active list, so effects that were never started are shut too.
void ShutAll(const EffectRegistry& effects) {
    for (Effect* e = effects.First(); e; e = e->next) e->Shut();
}

// The effect is on the active list before its Start runs. FILTER is refused with a trace line, and
// the script goes on.
Flow RunFxStart(const ScriptCommand& command, float effectTime) {
    Effect* const effect = command.effect;
    if (IsFilter(effect)) {
        Trace("ERROR: Ignoring FXSTART FXFILTER\n");
        return Flow::kNext;
    }
    Trace("FXSTART %s\n", effect->name);
    ActiveList::Program().Add(effect);
    effect->Start(effectTime);
    return Flow::kNext;
}

// Mirrors RunFxStart: the effect is off the active list by the time its Stop runs.
Flow RunFxStop(const ScriptCommand& command) {
    Effect* const effect = command.effect;
    if (IsFilter(effect)) {
        Trace("ERROR: Ignoring FXSTART FXFILTER\n");
        return Flow::kNext;
    }
    ActiveList::Program().Remove(effect);
    Trace("FXSTOP %s\n", effect->name);
    effect->Stop();
    return Flow::kNext;
}

// A failed load shows a message but does not stop the script; the commands behind it still run.
Flow RunFxLoad(const ScriptState& state, const ScriptCommand& command) {
    if (state.preloaded) return Flow::kNext;
    Effect* const effect = command.effect;
    Trace("FXLOAD %s\n", effect->name);
    if (effect->Load(command.text.get()) != 0) ErrorBox("%s : %s", effect->name, "Error loading");
    return Flow::kNext;
}

Flow RunFxCommand(const ScriptCommand& command, float effectTime) {
    Effect* const effect = command.effect;
    Trace("FXCOMMAND (%.2f) %s %s\n", effectTime, effect->name, command.text.get());
    if (effect->Command(effectTime, command.text.get()) != 0) {
        ErrorBox("%s : %s", effect->name, "Error sending command to");
    }
    return Flow::kNext;
}

// The first command that has to wait ends a catch-up: the music noted on the way starts
// where it would be by now.
void LeaveCatchUp(ScriptState& state) {
    // Called by waits about to hold and by SetCatchUp(false); this return keeps End to one call
    // per catch-up.
    if (!state.catchUp) return;
    state.catchUp = false;
    CatchUpMusic::End(GetTime());
}

// Declared ahead because RunSync and RunCatchUpSync call each other.
Flow RunSync(ScriptState& state, const ScriptCommand& command, float now);

// While catching up, a SYNC asks where the noted module would be by now.
Flow RunCatchUpSync(ScriptState& state, const ScriptCommand& command, float now) {
    float reachedAt = state.lastSyncPoint;
    if (!CatchUpMusic::Reached(command.order, command.row, now, state.lastSyncPoint, &reachedAt)) {
        // Must clear catchUp before RunSync is called, or RunSync would come straight back here
        // without end.
        LeaveCatchUp(state);
        return RunSync(state, command, now);  // now against the music that plays
    }
    Trace("FXSYNC:%03i %03i Sync End\n", command.order, command.row);
    state.waiting = false;
    Trace("Setting last sync point to %f\n", reachedAt);
    state.lastSyncPoint = reachedAt;
    return Flow::kNext;
}

// Holds until the module has played up to the command's order and row.
Flow RunSync(ScriptState& state, const ScriptCommand& command, float now) {
    if (state.catchUp) return RunCatchUpSync(state, command, now);
    const RuntimeState& shared = GetRuntimeState();
    const int32_t order = shared.musicOrder.load(std::memory_order_relaxed);
    const int32_t row = shared.musicRow.load(std::memory_order_relaxed);
    // Order counts first, row only within the same order. For SYNC 3 16, position 3/15 holds,
    // while 3/16 and 4/0 both pass, so a step that comes late and misses the exact row still goes
    // on.
    if (order > command.order || (order == command.order && row >= command.row)) {
        Trace("FXSYNC:%03i %03i Sync End\n", command.order, command.row);
        state.waiting = false;
        return Flow::kNext;
    }
    // The flag limits the start message to the first held frame; later frames hold silently.
    if (!state.waiting) {
        Trace("FXSYNC:%03i %03i Sync Start\n", command.order, command.row);
        state.waiting = true;
    }
    return Flow::kHold;
}

// Catching up at time 30, SYNCTIME 5 passes and sets the last sync point to 5, the scripted time
// and not the 30 at which it ran. SYNCTIME 40 ends the catch-up and holds. Outside a catch-up the
// last sync point stays unchanged.
Flow RunSyncTime(ScriptState& state, const ScriptCommand& command, float now) {
    const float seconds = command.seconds;
    if (now >= seconds) {
        Trace("FXSYNC: %.2f Sync End\n", seconds);
        state.waiting = false;
        if (state.catchUp) {
            Trace("Setting last sync point to %f\n", seconds);
            state.lastSyncPoint = seconds;
        }
        return Flow::kNext;
    }
    LeaveCatchUp(state);
    if (!state.waiting) {
        Trace("FXSYNC: %.2f Sync Start\n", seconds);
        state.waiting = true;
    }
    return Flow::kHold;
}

// A WAIT counts from the frame that first reached it; WAIT 0 never ends.
Flow RunWait(ScriptState& state, const ScriptCommand& command, float now) {
    const float seconds = command.seconds;
    // Needs waiting to be set already, so the first visit starts the wait even when the clock is
    // far ahead. With waitStart 10 and WAIT 2, time 11.9 holds and 12 passes.
    if (state.waiting && seconds != 0.0f && state.waitStart + seconds <= now) {
        Trace("WAIT %f End\n", seconds);
        // Counts in script time, not from the clock: a last sync point of 4 and WAIT 2.5 give 6.5.
        // Used only in a catch-up.
        const float reached = state.lastSyncPoint + seconds;
        state.waiting = false;
        if (state.catchUp) {
            Trace("Setting last sync point to %f\n", reached);
            state.lastSyncPoint = reached;
        }
        return Flow::kNext;
    }
    LeaveCatchUp(state);
    // Leaves waitStart alone; setting it anew each frame would keep the wait from ever ending.
    if (state.waiting) return Flow::kHold;
    Trace("WAIT: %.2f Start\n", seconds);
    state.waiting = true;
    state.waitStart = GetTime();
    return Flow::kHold;
}

Flow Run(ScriptState& state, const ScriptCommand& command, float now) {
    // Effects started late by a catch-up are told the time they belong to: at time 30 with the
    // last sync point at 5, FXSTART passes 5. Waits still compare against now.
    const float effectTime = state.catchUp ? state.lastSyncPoint : now;
    switch (command.opcode) {
        case kOpFxStart: return RunFxStart(command, effectTime);
        case kOpFxStop: return RunFxStop(command);
        case kOpFxLoad: return RunFxLoad(state, command);
        case kOpFxShut:
            Trace("FXSHUT %s\n", command.effect->name);
            command.effect->Shut();
            return Flow::kNext;
        case kOpFxCommand: return RunFxCommand(command, effectTime);
        case kOpFxLayer:
            // The text is converted when the cursor gets here, so the effect keeps its former
            // layer until then.
            command.effect->layer = TextToInt(command.text.get());
            return Flow::kNext;
        case kOpSync: return RunSync(state, command, now);
        // Accepted in a script, but nothing is done for them.
        case kOpVideoStart:
        case kOpVideoEnd:
            return Flow::kNext;
        // Catching up, loads and frees run (they take no time); the play commands are noted
        // and played when the catch-up ends.
        case kOpLoadMp3:
        case kOpLoadTrack:
            if (state.catchUp) {
                if (CatchUpMusic::KeepsLoad(command)) return Flow::kNext;
                // CatchUpMusic is told before the load replaces the tune's data. Loads accepted by
                // KeepsLoad never get here, so their tune is left as it is.
                CatchUpMusic::Forget(command.tune);
            }
            RunLoadTune(command);
            return Flow::kNext;
        case kOpFreeMusic:
            // As with a load, told first, while the tune still has its data.
            if (state.catchUp) CatchUpMusic::Forget(command.tune);
            RunFreeMusic(command);
            return Flow::kNext;
        case kOpPlayMusic:
            if (state.catchUp) CatchUpMusic::Play(command, effectTime);
            else RunPlayMusic(command);
            return Flow::kNext;
        case kOpStopMusic:
            // Catching up, the music that plays on is stopped, or not, when the catch-up ends.
            if (state.catchUp) CatchUpMusic::Stop();
            else StopCurrentTune();
            return Flow::kNext;
        case kOpSkipTo:
            if (state.catchUp) CatchUpMusic::SkipTo(command, effectTime);
            else RunSkipTo(command);
            return Flow::kNext;
        case kOpSkipToTime:
            if (state.catchUp) CatchUpMusic::SkipToTime(command, effectTime);
            else RunSkipToTime(command);
            return Flow::kNext;
        case kOpSyncTime: return RunSyncTime(state, command, now);
        // This command and the next three only leave a trace line.
        case kOpClearOn:
            Trace("CLEAR ON\n");
            return Flow::kNext;
        case kOpClearOff:
            Trace("CLEAR OFF\n");
            return Flow::kNext;
        case kOpMemBackBuffer:
            Trace("MEMBACKBUFFER\n");
            return Flow::kNext;
        case kOpVideoBackBuffer:
            Trace("VIDEOBACKBUFFER\n");
            return Flow::kNext;
        case kOpDump:
            Trace("DUMP\n");
            // Commands behind a DUMP run in the next Step at the earliest, even if they are due
            // now.
            return Flow::kNextFrame;
        case kOpWait: return RunWait(state, command, now);
        default: return Flow::kBadOpcode;
    }
}

}  // namespace

namespace ScriptRuntime {

int Step() {
    ScriptState& state = GetScriptState();
    KeyTable& keys = KeyTable::Program();
    // Tested before any command runs, so nothing that is due in this frame is started any more.
    if (keys.WasPressed(kKeyEscape)) {
        ShutAll(state.Effects());
        return 0;
    }
    if (keys.WasPressed(kKeyF1)) state.statusDisplay = !state.statusDisplay;

    // Read once, so the commands of this step are compared against the same time, however long a
    // load among them takes.
    const float now = GetTime();
    // Also ends a looping script without commands, which has nothing to go back to.
    if (!state.cursor) return 0;
    while (state.cursor) {
        const ScriptCommand& command = *state.cursor->command;
        // Lives for one pass of the loop, so messages raised by a command are tied to that
        // command's line.
        const MessageOriginScope origin(command.line);
        switch (Run(state, command, now)) {
            case Flow::kNext:
                state.cursor = state.cursor->next;
                break;
            case Flow::kHold:
                return 1;
            case Flow::kNextFrame:
                state.cursor = state.cursor->next;
                return 1;
            case Flow::kBadOpcode:
                return -1;
        }
    }
    // Returns instead of running on from the head: a looping script without any wait would
    // otherwise never leave this Step.
    if (state.loop) {
        state.cursor = state.head;
        return 1;
    }
    return 0;
}

// Commands and tunes are kept. The catch-up flag is cleared without CatchUpMusic::End, so music
// noted so far is not started by it.
int Reset() {
    ScriptState& state = GetScriptState();
    ActiveList::Program().Clear();
    for (Effect* e = state.Effects().First(); e; e = e->next) e->Reset();
    state.cursor = state.head;
    state.catchUp = false;
    state.lastSyncPoint = 0.0f;
    return 0;
}

// The order matters: commands point to effects and tunes, so they go first, and the active list is
// emptied before its effects are shut.
int Unload() {
    ScriptState& state = GetScriptState();
    DeleteCommands(state);
    state.waiting = false;
    state.waitStart = 0.0f;
    ActiveList::Program().Clear();
    ShutAll(state.Effects());
    // The tunes came with the script; their music must not outlive their data.
    state.catchUp = false;
    CatchUpMusic::Clear();
    StopCurrentTune();
    TuneList::DeleteAll();
    SetKeyListener(nullptr);
    SetAppStateListener(nullptr);
    // Comes after ShutAll, which needs the script's own registry; from here on Effects() gives the
    // program's.
    state.effects = nullptr;
    return 0;
}

// Takes over the list, which must not be the current one, since that is deleted first. A null head
// leaves an ended script: the next Step returns 0.
void ReplaceCommands(ScriptCommandNode* head, ScriptCommandNode* tail) {
    ScriptState& state = GetScriptState();
    DeleteCommands(state);
    state.head = head;
    state.tail = tail;
    state.cursor = head;
    // A flag left set would make a new WAIT look started. With an old waitStart of 3, WAIT 2 at
    // time 10 would end at once, as 3 + 2 is already past.
    state.waiting = false;
    state.waitStart = 0.0f;
}

// Borrows a temporary ScriptState so that DeleteCommands can do the work while the runtime's own
// list and cursor stay untouched.
void DeleteCommandList(ScriptCommandNode* head) {
    ScriptState list;
    list.head = head;
    DeleteCommands(list);
}

// Switching on twice calls Begin once, so music noted in between is kept. The last sync point is
// not changed here; a new catch-up goes on from it.
void SetCatchUp(bool on) {
    ScriptState& state = GetScriptState();
    if (!on) {
        LeaveCatchUp(state);
    } else if (!state.catchUp) {
        state.catchUp = true;
        CatchUpMusic::Begin();
    }
}
bool CatchUp() { return GetScriptState().catchUp; }
float LastSyncPoint() { return GetScriptState().lastSyncPoint; }

const ScriptCommandNode* FirstCommand() { return GetScriptState().head; }
const ScriptCommand* CurrentCommand() {
    const ScriptState& state = GetScriptState();
    return state.cursor ? state.cursor->command : nullptr;
}
bool Waiting() { return GetScriptState().waiting; }
// Set by WAIT alone: while a SYNC or SYNCTIME holds, this is still the start of an earlier WAIT,
// or 0.
float WaitStart() { return GetScriptState().waitStart; }
bool StatusDisplay() { return GetScriptState().statusDisplay; }

}  // namespace ScriptRuntime
