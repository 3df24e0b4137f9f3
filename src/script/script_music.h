#pragma once
// The script's music commands, run by ScriptRuntime::Step.

#include <string>

#include "script/script_command.h"

class Tune;

// The command's tune, or null after saying that it does not exist.
Tune* FindCommandTune(const ScriptCommand& command);
// The file a LOADMP3 or LOADTRACK reads.
std::string CommandTuneFile(const ScriptCommand& command);
void RunLoadTune(const ScriptCommand& command);
void RunFreeMusic(const ScriptCommand& command);
void RunPlayMusic(const ScriptCommand& command);
void RunSkipTo(const ScriptCommand& command);
void RunSkipToTime(const ScriptCommand& command);
// STOPMUSIC: stops and releases the current tune's music, if any.
void StopCurrentTune();
