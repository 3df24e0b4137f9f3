/*
 * Turns one line of command text into a SceneCommand without applying it. The first word picks the
 * kind, from the FOG branch or the shape table, and the numbers after it fill values in text
 * order. Unknown or empty text comes back as the default command, kind None.
 */
#include "fx/scene_command.h"

#include <cstring>

#include "render/truncate.h"

namespace {

struct CommandShape {
    const char* word;
    SceneCommandKind kind;
    // At most SceneCommand::kMaxValues, since ReadSceneCommand writes that many values unchecked.
    int32_t numbers;  // numbers read after the word
};

// FOG is told apart by its second word, CAMERA takes a name; the rest take numbers only.
constexpr CommandShape kShapes[] = {
    {"LOAD", SceneCommandKind::Load, 0},
    {"FORWARD", SceneCommandKind::Forward, 0},
    {"SHOW", SceneCommandKind::Show, 0},
    {"HIDE", SceneCommandKind::Hide, 0},
    {"SETTIME", SceneCommandKind::SetTime, 1},
    {"CAMERA", SceneCommandKind::Camera, 0},
    {"VIEWPORT", SceneCommandKind::Viewport, 4},
    {"VIEWPORTMORPH", SceneCommandKind::ViewportMorph, 5},
    {"NOISE", SceneCommandKind::Noise, 4},
};

}  // namespace

SceneCommand ReadSceneCommand(const char* text) {
    SceneCommand command;
    CommandWords words(text);
    char word[CommandWords::kWordSize];
    if (!words.Next(word)) return command;
    if (strcmp(word, "FOG") == 0) {
        // A missing second word counts as off too.
        if (!words.NextIs("ON")) {
            command.kind = SceneCommandKind::FogOff;
            return command;
        }
        command.kind = SceneCommandKind::FogOn;
        for (float& value : command.values) value = words.NextFloat(0.0f);
        return command;
    }
    for (const CommandShape& shape : kShapes) {
        // Whole words are compared, so VIEWPORT never catches VIEWPORTMORPH.
        if (strcmp(word, shape.word) != 0) continue;
        command.kind = shape.kind;
        if (shape.kind == SceneCommandKind::Camera) words.Next(command.name);
        for (int32_t i = 0; i < shape.numbers; ++i) command.values[i] = words.NextFloat(0.0f);
        return command;
    }
    return command;
}

// Example: (1, 0.5, 0) gives 0xFF7F00, as 127.5 truncates to 127.
uint32_t FogColour(float r, float g, float b) {
    return (UnitToByte(r) << 16) | (UnitToByte(g) << 8) | UnitToByte(b);
}
