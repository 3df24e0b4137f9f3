#pragma once
// One parsed script command and the list that holds a script's commands in file order.

#include <cstdint>
#include <memory>

class Effect;
class Tune;

enum ScriptOpcode : int32_t {
    kOpNone = 0,
    kOpFxStart = 1,
    kOpFxStop = 2,
    kOpFxLoad = 3,
    kOpFxShut = 4,
    kOpFxCommand = 5,
    kOpFxLayer = 6,
    kOpSync = 7,
    kOpVideoStart = 8,
    kOpVideoEnd = 9,
    kOpLoadMp3 = 10,
    kOpLoadTrack = 11,
    kOpFreeMusic = 12,
    kOpPlayMusic = 13,
    kOpStopMusic = 14,
    kOpSkipTo = 15,
    kOpSkipToTime = 16,
    kOpSyncTime = 17,
    kOpClearOn = 18,
    kOpClearOff = 19,
    kOpMemBackBuffer = 20,
    kOpVideoBackBuffer = 21,
    kOpDump = 22,
    kOpWait = 23,
};

constexpr int32_t kFirstOpcode = kOpFxStart;
constexpr int32_t kLastOpcode = kOpWait;

struct ScriptCommand {
    ScriptCommand() = default;
    ScriptCommand(const ScriptCommand&) = delete;
    ScriptCommand& operator=(const ScriptCommand&) = delete;

    int32_t opcode = kOpNone;
    Effect* effect = nullptr;  // FX commands: found when the script was parsed
    Tune* tune = nullptr;      // music commands: the tune found when parsed, or null
    std::unique_ptr<char[]> text;  // FXLOAD/FXCOMMAND/FXLAYER argument text, LOADMP3/LOADTRACK file
    int32_t row = -1;
    int32_t order = -1;
    uint32_t video1 = 0;
    uint32_t video2 = 0;
    uint32_t video3 = 0;
    bool videoFlag = false;
    bool loop = false;
    float seconds = 0.0f;
    // The tune name as written, so a tune that was not found can still be named.
    std::unique_ptr<char[]> tuneName;
    int32_t line = 0;  // the script line of the keyword (1-based), for messages that name it
};

struct ScriptCommandNode {
    ScriptCommand* command;
    ScriptCommandNode* next;
};
