#pragma once
// Runs the parsed script along the demo clock: each Step runs every command that is due at
// the current time, until one has to wait or the script ends.

#include "script/script_command.h"

namespace ScriptRuntime {

// 1 continue, 0 the demo has ended (end of script or Escape), -1 an unknown opcode.
int Step();
// Back to the first command with no effect running; every effect gets Effect::Reset.
int Reset();
// Deletes the commands and the script's tunes, shuts every effect, unregisters the listeners.
int Unload();
// Puts a new command list in the place of the script's (the old commands are deleted, the
// cursor is on the first new one and no wait is pending); tunes, music, options and effects
// stay as they are. The caller catches the time line up again.
void ReplaceCommands(ScriptCommandNode* head, ScriptCommandNode* tail);
// Deletes a command list that never became the script's (a reload that failed).
void DeleteCommandList(ScriptCommandNode* head);
// Catch-up runs the commands as of earlier points of the time line (see RunToTime).
void SetCatchUp(bool on);
bool CatchUp();
float LastSyncPoint();

// The parsed commands in script order: FirstCommand(), then node->next.
const ScriptCommandNode* FirstCommand();
// The command the next Step starts with (null when the script has ended), and whether a WAIT,
// SYNC or SYNCTIME holds there since WaitStart: what a walk of the time line needs to know
// when to take the next step.
const ScriptCommand* CurrentCommand();
bool Waiting();
float WaitStart();
// The status line switched by F1.
bool StatusDisplay();

}  // namespace ScriptRuntime
