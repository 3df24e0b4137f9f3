#pragma once
// A text of the texts file laid out on an object of a scene effect and drawn glyph by glyph
// with a font effect, seen through the scene's camera, coloured per run of characters and
// faded in or out character by character.

#include <cstdint>
#include <string>

#include "fx/effect.h"
#include "scene/scene_math.h"

class FontEffect;
class Mesh;
class SceneEffect;
struct TextRecord;

// Longest object name kept, terminator included.
constexpr size_t kTextObjectNameSize = 256;
// Pen advance of a blank, in font units (before the scale).
constexpr float kTextBlankAdvance = 6.5f;
// Added to every glyph's advance, in font units (before the scale).
constexpr float kTextGlyphSpacing = 0.5f;

class TextEffect final : public Effect {
public:
    explicit TextEffect(const char* name, EffectRegistry& registry = EffectRegistry::Program());

    // A text keeps its font, target, text, scale and fade across every lifecycle call.
    int Load(const char* text) override;
    int Shut() override { return 0; }
    int Start(float time) override;
    int Stop() override { return 0; }
    int Reset() override { return 0; }
    // Draws nothing (and reports the reason once per start) while the font, target, text or
    // object is missing; always keeps running.
    int Render(float time) override;
    // SETFONT, SETTARGET, SETTEXT (an id with blanks), FADEIN, FADEOUT, SETSCALE.
    int Command(float time, const char* text) override;
    int32_t GetCommandHelp(const HelpEntry** table) override;

    // Alpha of the character whose visibility is v: 255 x v clamped to 0..1, truncated.
    static uint32_t CharacterAlpha(float visibility);
    // Visibility of the first character at time, and the step from one character to the next.
    float VisibilityAt(float time) const;
    float VisibilityStep() const;

    FontEffect* font = nullptr;     // a font effect, or null
    SceneEffect* target = nullptr;  // a scene effect, or null
    char objectName[kTextObjectNameSize] = {};
    // The text is looked up by id at every render, so the texts file may be read again.
    std::string textId;
    bool hasText = false;
    float fadeStart = 0.0f;
    float fadeDuration = 0.0f;
    bool fadeIn = false;
    bool fadeOut = false;
    float scale = 1.0f;
    Matrix4 objectMatrix;

private:
    // Where SETFONT and SETTARGET look their effects up: the one this text enrolled in.
    EffectRegistry& registry_;
    // Render problems already reported since the last Start, one bit each.
    uint32_t reported_ = 0;
    // The render after a Load is the preload's warm-up, which runs before the script has sent
    // any command: it reports nothing.
    bool warmUp_ = false;

    // Traces the message unless this problem was reported since the last Start or this is the
    // warm-up render.
    void Report(uint32_t problem, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Checks the font, target, text and object in that order and draws when all are there.
    void DrawIfReady(float time);
    void DrawText(const TextRecord& text, const Mesh& object, float time);
};
