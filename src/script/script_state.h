#pragma once
// The state of the loaded script, shared by the parser that fills it and the runtime that
// steps through it. The parts the frame passes read live in the effects layer's RuntimeState.

#include "fx/effect_registry.h"
#include "script/script_command.h"

class Tune;

struct ScriptState {
    ScriptCommandNode* head = nullptr;
    ScriptCommandNode* tail = nullptr;
    ScriptCommandNode* cursor = nullptr;  // next command to run; null when none is left

    bool loop = false;       // restart after the last command
    bool preloaded = false;  // FXLOAD commands were run before the demo started

    bool catchUp = false;
    float lastSyncPoint = 0.0f;

    // One flag serves WAIT, SYNC and SYNCTIME.
    bool waiting = false;
    float waitStart = 0.0f;

    Tune* currentTune = nullptr;
    bool currentLoop = false;  // the current tune (a module) loops
    bool statusDisplay = false;

    // The effects the script names; null for the program's (tests parse against their own).
    EffectRegistry* effects = nullptr;

    EffectRegistry& Effects() const { return effects ? *effects : EffectRegistry::Program(); }
};

ScriptState& GetScriptState();

// Deletes every command and node; the list and the cursor become empty.
void DeleteCommands(ScriptState& state);
