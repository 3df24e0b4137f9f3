#pragma once
// Keys for people making a demo, as sync trackers have them: pause and resume with the music in
// step, seek back and forward, repeat a stretch, and hold the last frame at the script's end
// while files are watched. They use keys the demo itself never reads.

#include "platform/base/virtual_keys.h"

namespace AuthorControls {

// Pause / resume: P or the Pause key.
constexpr unsigned kPauseKey = 'P';
constexpr unsigned kPauseKeyAlternate = kKeyPause;
// Seeks: Left / Right 1 s, Page Down / Page Up 10 s, Home to the start (of the loop, if any).
constexpr unsigned kBackKey = kKeyLeft;
constexpr unsigned kForwardKey = kKeyRight;
constexpr unsigned kFarBackKey = kKeyPageDown;
constexpr unsigned kFarForwardKey = kKeyPageUp;
constexpr unsigned kStartKey = kKeyHome;
constexpr float kSeekSeconds = 1.0f;
constexpr float kFarSeekSeconds = 10.0f;

struct Settings {
    bool holdAtEnd = false;  // --watch: the end of the script holds its last frame
    bool loop = false;       // --loop FROM TO
    float loopFrom = 0.0f;
    float loopTo = 0.0f;
};

void Begin(const Settings& settings);
void End();

// Takes the keys pressed since the last frame and the loop's end; returns the demo time the
// frame at this clock time shows (the held time while paused).
float Step(float clockTime);

// Called when a frame found the script ended (not by Escape): true when the player holds the
// last frame drawn, paused, instead of ending.
bool HoldAtEnd();

bool IsPaused();
// Holding at the end of the script (until a key plays or seeks).
bool IsHolding();

}  // namespace AuthorControls
