#pragma once
// The listeners the script runtime registers: the application-state listener that pauses and
// resumes the script's music, and the music player's sync listener that records the module
// position for SYNC.

#include "music/music_player.h"
#include "platform/base/app_listeners.h"

AppStateListener& ScriptAppStateListener();
MusicSyncListener& ScriptSyncListener();
