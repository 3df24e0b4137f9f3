/*
 * Releases a command's owned strings with delete[], matching CopyText's new[].
 */
#include "script/script_command.h"

ScriptCommand::~ScriptCommand() {
    delete[] text;
    delete[] tuneName;
}
