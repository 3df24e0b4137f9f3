#pragma once
// The current demo time: seconds since the demo started, set once per frame and read by the
// script runtime and every effect.

void SetTime(float seconds);
float GetTime();
