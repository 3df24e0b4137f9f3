#pragma once
// The passes that call the active effects in layer order once per frame. Layers run from
// first to end - 1; within a layer, effects run in start order.

#include <cstdint>

// Effect::BeginFrame on every active, unsuspended effect of each layer. Returns 1.
int BeginFramePass(int32_t first, int32_t end, float time);
// Effect::EndFrame, the same way. Returns 1.
int EndFramePass(int32_t first, int32_t end, float time);
// Draws layers first to end - 1 at the current time, between BeginPass and EndPass on every
// active effect of all sixteen layers. Nothing is drawn while the application is inactive.
// An effect whose Render returns 0 is stopped and leaves the active list. Returns 1.
int LayerPass(int32_t first, int32_t end);
