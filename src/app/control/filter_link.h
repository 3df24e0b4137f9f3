#pragma once
// How the frame reaches the post-processing effect "FILTER": it runs at fixed points of every
// frame instead of through the active list, and gives the colour the frame is cleared with.

#include <cstdint>

class Effect;

// The colour frames are cleared with when there is no post-processing effect.
constexpr uint32_t kNoFilterBackground = 0xFFFFFFFF;

// The program's "FILTER" effect, or null when the program has none.
Effect* FindFilterEffect();
// Its background colour (kNoFilterBackground for null).
uint32_t FilterBackgroundColor(Effect* filter);
