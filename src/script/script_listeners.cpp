#include "script/script_listeners.h"

#include <atomic>

#include "fx/runtime_state.h"
#include "platform/base/trace.h"
#include "script/script_state.h"

namespace {

class ActivationListener final : public AppStateListener {
public:
    void OnActivate(bool active) override {
        GetRuntimeState().appActive = active;
        Tune* const tune = GetScriptState().currentTune;
        if (active) {
            // After a pause both calls only resume the output where it stopped.
            if (tune) {
                if (GetRuntimeState().streamPlaying) MusicPlayer::PlayStream();
                else MusicPlayer::PlayModule(false);
            }
            Trace("PLAY\n");
        } else {
            if (tune) MusicPlayer::Pause();
            Trace("PAUSE\n");
        }
    }
    void OnDisplayChange() override {}
};

class PositionListener final : public MusicSyncListener {
public:
    // Runs on the music library's thread: two plain stores the main thread reads.
    void OnMusicPosition(int order, int row) override {
        GetRuntimeState().musicOrder.store(order, std::memory_order_relaxed);
        GetRuntimeState().musicRow.store(row, std::memory_order_relaxed);
    }
};

constinit ActivationListener g_activation;
constinit PositionListener g_position;

}  // namespace

AppStateListener& ScriptAppStateListener() { return g_activation; }
MusicSyncListener& ScriptSyncListener() { return g_position; }
