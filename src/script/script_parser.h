#pragma once
// Reads a script text into the command list of the script runtime.

#include <cstdint>

#include "fx/effect_registry.h"
#include "script/script_command.h"

namespace ScriptParser {

// Parses the zero-terminated text (cut into words in place, so it must be writable; the
// command list copies what it keeps). loop: restart after the last command; preloaded:
// FXLOAD commands are run before the demo starts, not by the runtime. Effects are looked up
// in the given registry. 0 on success; -1 after the messages naming the fault (the commands
// parsed so far stay until the script is unloaded).
int Parse(char* text, bool loop, bool preloaded,
          EffectRegistry& effects = EffectRegistry::Program());

// Parses the text into a command list of its own, appended at *tail (head and tail start
// null for a new list), leaving the runtime's script as it is. 0, or -1 after the messages
// (the commands parsed so far stay in the list; the caller deletes it).
int ParseCommands(char* text, EffectRegistry& effects, ScriptCommandNode** head, ScriptCommandNode** tail);

// The command words the parser accepts, for the reference pages and their check: the number
// of words, and word `index` (null outside 0..KeywordCount()-1).
int32_t KeywordCount();
const char* KeywordAt(int32_t index);

}  // namespace ScriptParser
