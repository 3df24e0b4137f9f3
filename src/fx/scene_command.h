#pragma once
// The commands a scene effect understands, read from an upper-cased command text. Reading is
// kept apart from applying them so that every word and number rule sits in one place.

#include <cstdint>

#include "fx/command_words.h"

enum class SceneCommandKind : uint8_t {
    None,           // LAYER (handled by every effect), an unknown word or no word
    Load,           // accepted, does nothing
    Forward,        // accepted, does nothing
    Show,
    Hide,
    SetTime,        // offset
    Camera,         // name
    FogOn,          // start end r g b
    FogOff,
    Viewport,       // x y w h; a fifth value is ignored
    ViewportMorph,  // x y w h time
    Noise,          // x y z time
};

struct SceneCommand {
    static constexpr int32_t kMaxValues = 5;

    SceneCommandKind kind = SceneCommandKind::None;
    float values[kMaxValues] = {};     // in text order; a missing number counts as 0
    char name[CommandWords::kWordSize] = {};  // CAMERA's name, empty when none is given
};

SceneCommand ReadSceneCommand(const char* text);

// 0x00RRGGBB from colour values of 0 to 1: each channel the value x 255 truncated; values
// outside 0 to 1 (NaN included) give the nearest end, never a neighbouring channel's bits.
uint32_t FogColour(float r, float g, float b);
