#include "app/shell/author_controls.h"

#include <algorithm>
#include <cstdio>

#include "app/shell/app_shell.h"
#include "app/control/demo_control.h"
#include "fx/key_table.h"
#include "platform/audio/bass_api.h"
#include "platform/base/trace.h"

namespace {

AuthorControls::Settings g_settings;
bool g_paused = false;
float g_pausedAt = 0.0f;
float g_lastShown = 0.0f;  // the time of the last frame Step handed out
bool g_holding = false;

// How far before the end the held frame is: under a frame at any display rate.
constexpr float kHoldBackSeconds = 1.0f / 240.0f;

bool Pressed(unsigned key) { return KeyTable::Program().WasPressed(key); }

// Shown while paused: how to go on.
constexpr char kPausedNote[] = "Paused: P plays, Left/Right 1 s, PgUp/PgDn 10 s, Home start, Esc ends";

// The whole output stops and starts with the clock, so the music stays where the picture is.
void PauseAt(float time) {
    g_paused = true;
    g_pausedAt = time;
    DemoControl::SetPlayerNote(kPausedNote);
    BASS_Pause();
    Trace("Paused at %f\n", static_cast<double>(time));
}

void Resume() {
    g_paused = false;
    g_holding = false;
    DemoControl::SetPlayerNote(nullptr);
    SetStartTime(CounterSeconds() - g_pausedAt);
    BASS_Start();
    Trace("Resumed at %f\n", static_cast<double>(g_pausedAt));
}

// The time line runs again to the time, music included; a paused demo stays paused there.
float SeekTo(float time) {
    const float target = std::max(0.0f, time);
    DemoControl::RunToTime(target);
    SetStartTime(CounterSeconds() - target);
    g_holding = false;
    if (g_paused) PauseAt(target);
    return target;
}

float StartOfStretch() { return g_settings.loop ? g_settings.loopFrom : 0.0f; }

}  // namespace

namespace AuthorControls {

void Begin(const Settings& settings) {
    g_settings = settings;
    g_paused = false;
    g_holding = false;
    g_lastShown = 0.0f;
}

void End() {
    Begin(Settings{});
    DemoControl::SetPlayerNote(nullptr);
}

float Step(float clockTime) {
    float time = g_paused ? g_pausedAt : clockTime;
    // Both latches are consumed, so a press of either is never left for a later frame.
    const bool pauseKey = Pressed(kPauseKey);
    const bool pauseKeyAlternate = Pressed(kPauseKeyAlternate);
    if (pauseKey || pauseKeyAlternate) {
        if (g_paused) {
            Resume();
        } else {
            PauseAt(time);
        }
    }
    float seek = 0.0f;
    if (Pressed(kBackKey)) seek -= kSeekSeconds;
    if (Pressed(kForwardKey)) seek += kSeekSeconds;
    if (Pressed(kFarBackKey)) seek -= kFarSeekSeconds;
    if (Pressed(kFarForwardKey)) seek += kFarSeekSeconds;
    if (Pressed(kStartKey)) {
        time = SeekTo(StartOfStretch());
    } else if (seek != 0.0f) {
        time = SeekTo(time + seek);
    } else if (g_settings.loop && time >= g_settings.loopTo) {
        time = SeekTo(g_settings.loopFrom);
    }
    g_lastShown = time;
    return time;
}

bool HoldAtEnd() {
    if (!g_settings.holdAtEnd) return false;
    if (!g_holding) {
        fprintf(stderr, "tessaly: the script ended at %.2f s; holding its last frame while watching "
                        "(P plays on, Left and Home seek back, Escape ends)\n",
                static_cast<double>(g_lastShown));
    }
    // Once: the frame just before the end is shown again, paused (the time line runs back to
    // it). Where even that frame is past the end, the screen keeps what it shows.
    if (!g_holding) {
        g_paused = true;
        SeekTo(std::max(0.0f, g_lastShown - kHoldBackSeconds));
        g_holding = true;
    }
    return true;
}

bool IsPaused() { return g_paused; }
bool IsHolding() { return g_holding; }

}  // namespace AuthorControls
