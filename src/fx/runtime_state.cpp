/*
 * Holds the program's single RuntimeState, set up before any dynamic initialiser runs.
 */
#include "fx/runtime_state.h"

namespace {
constinit RuntimeState g_runtimeState;
}

RuntimeState& GetRuntimeState() { return g_runtimeState; }
