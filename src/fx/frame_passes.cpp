/*
 * Walks the active list layer by layer and calls the frame, pass and render operations of the
 * effects. BeginFramePass and EndFramePass hand on the caller's time, while LayerPass reads the
 * clock once and gives that one value to each call it makes. Within these passes it is RenderLayer
 * that takes effects off the list, when they report that they have finished.
 */
#include "fx/frame_passes.h"

#include "fx/active_list.h"
#include "fx/effect.h"
#include "fx/key_table.h"
#include "fx/runtime_state.h"
#include "fx/section_timing.h"
#include "music/music_player.h"
#include "platform/base/demo_time.h"
#include "platform/base/trace.h"

namespace {

bool IsDrawnOn(const Effect* effect, int32_t layer) {
    return effect->suspended == 0 && effect->layer == layer;
}

// The music position an author needs to place SYNC and SYNCTIME commands.
void TraceMusicPosition(const RuntimeState& state) {
    Trace("SYNC %i %i \n", state.musicOrder.load(std::memory_order_relaxed),
          state.musicRow.load(std::memory_order_relaxed));
    Trace("SYNCTIME %f \n", state.debugMusicTime);
}

// Calls one per-pass or per-frame operation on every drawn effect, layer by layer in
// increasing order, effects in start order within a layer.
void CallDrawnEffects(const ActiveList& active, int32_t first, int32_t end, int (Effect::*operation)(float),
                      float time) {
    for (int32_t layer = first; layer < end; ++layer) {
        // The next pointer is read after the call, so an operation must not remove the node of its
        // own effect.
        for (const ActiveNode* node = active.First(); node; node = node->next) {
            if (IsDrawnOn(node->effect, layer)) (node->effect->*operation)(time);
        }
    }
}

int RenderTimed(Effect* effect, float time) {
    const SectionTiming::Scope section(SectionTiming::Kind::kEffect, effect->name);
    return effect->Render(time);
}

void RenderLayer(ActiveList& active, int32_t layer, float time) {
    // BeginLayer reaches suspended effects and those of other layers too; the layer test applies
    // to Render alone.
    for (const ActiveNode* node = active.First(); node; node = node->next) {
        node->effect->BeginLayer(layer, time);
    }
    const ActiveNode* node = active.First();
    while (node) {
        Effect* const effect = node->effect;
        // The order of the test matters: an effect that is not drawn on this layer is never
        // rendered, so it cannot be removed here.
        if (!IsDrawnOn(effect, layer) || RenderTimed(effect, time) != 0) {
            node = node->next;
            continue;
        }
        effect->Stop();
        // The node goes with the effect: carry on from the one that followed it.
        node = node->next;
        active.Remove(effect);
    }
    // An effect removed above has left the list, so it gets neither this EndLayer nor the EndPass
    // that follows.
    for (const ActiveNode* n = active.First(); n; n = n->next) {
        n->effect->EndLayer(layer, time);
    }
}

}  // namespace

int BeginFramePass(int32_t first, int32_t end, float time) {
    CallDrawnEffects(ActiveList::Program(), first, end, &Effect::BeginFrame, time);
    return 1;
}

int EndFramePass(int32_t first, int32_t end, float time) {
    CallDrawnEffects(ActiveList::Program(), first, end, &Effect::EndFrame, time);
    return 1;
}

int LayerPass(int32_t first, int32_t end) {
    RuntimeState& state = GetRuntimeState();
    // Returning before WasPressed keeps a press of the space key latched until the application is
    // active again.
    if (!state.appActive) return 1;

    const float time = GetTime();
    // Without a playing stream the last stored time stays and is what gets traced.
    if (state.streamPlaying) state.debugMusicTime = MusicPlayer::GetStreamTime();
    if (KeyTable::Program().WasPressed(kKeySpace)) TraceMusicPosition(state);

    ActiveList& active = ActiveList::Program();
    CallDrawnEffects(active, 0, Effect::kLayerCount, &Effect::BeginPass, time);
    for (int32_t layer = first; layer < end; ++layer) RenderLayer(active, layer, time);
    CallDrawnEffects(active, 0, Effect::kLayerCount, &Effect::EndPass, time);
    return 1;
}
