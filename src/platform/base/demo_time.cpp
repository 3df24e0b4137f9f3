/*
 * Holds the time in one global, zero until first set.
 */
#include "platform/base/demo_time.h"

namespace {
float g_currentTime = 0.0f;
}

void SetTime(float seconds) { g_currentTime = seconds; }
float GetTime() { return g_currentTime; }
