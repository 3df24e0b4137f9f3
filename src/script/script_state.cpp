/*
 * Holds the one script state in static storage and frees command lists, reading each node's
 * successor before the node is deleted.
 */
#include "script/script_state.h"

namespace {
constinit ScriptState g_scriptState;
}

ScriptState& GetScriptState() { return g_scriptState; }

void DeleteCommands(ScriptState& state) {
    ScriptCommandNode* node = state.head;
    while (node) {
        ScriptCommandNode* const following = node->next;
        delete node->command;
        delete node;
        node = following;
    }
    state.head = nullptr;
    state.tail = nullptr;
    state.cursor = nullptr;
}
