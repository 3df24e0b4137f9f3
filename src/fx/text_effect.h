#pragma once
// A text of the texts file laid out on an object of a scene effect and drawn glyph by glyph
// with a font effect, seen through the scene's camera, coloured per run of characters and
// faded in or out character by character.

#include <cstdint>
#include <string>
#include <vector>

#include "fx/effect.h"
#include "platform/base/message_origin.h"
#include "scene/scene_math.h"

class FontEffect;
class Mesh;
class MeshGeometry;
class SceneEffect;
struct TextRecord;

// Longest object name kept, terminator included.
constexpr size_t kTextObjectNameSize = 256;
// Pen advance of a blank, in font units (before the scale).
constexpr float kTextBlankAdvance = 6.5f;
// Added to every glyph's advance, in font units (before the scale).
constexpr float kTextGlyphSpacing = 0.5f;

// One glyph of a laid-out text: where the pen put it (font units times the scale, along the
// object's x and z axes), its colour, and how many characters were passed since the glyph
// before it, so the fade steps once per character as the pen walks.
struct TextGlyphPlace {
    MeshGeometry* geometry = nullptr;
    float penX = 0.0f;
    float penY = 0.0f;
    uint32_t colour = 0;
    int32_t steps = 0;
};

class TextEffect final : public Effect {
public:
    explicit TextEffect(const char* name, EffectRegistry& registry = EffectRegistry::Program());

    // A text keeps its font, target, text, scale and fade across every lifecycle call.
    int Load(const char* text) override;
    int Shut() override { return 0; }
    int Start(float time) override;
    int Stop() override { return 0; }
    // The time line is about to be run again from the start (a catch-up): the starts it replays
    // show again nothing that was already shown.
    int Reset() override;
    // Draws nothing (and shows the reason once per start) while the font, target, text or
    // object is missing; always keeps running.
    int Render(float time) override;
    // SETFONT, SETTARGET, SETTEXT (an id with blanks), FADEIN, FADEOUT, SETSCALE.
    int Command(float time, const char* text) override;

    // Alpha of the character whose visibility is v: 255 x v clamped to 0..1, truncated.
    static uint32_t CharacterAlpha(float visibility);
    // Visibility of the first character at time, and the step from one character to the next.
    float VisibilityAt(float time) const;
    float VisibilityStep() const;

    FontEffect* font = nullptr;     // a font effect, or null
    SceneEffect* target = nullptr;  // a scene effect, or null
    char objectName[kTextObjectNameSize] = {};
    // The text is looked up by id again whenever the texts file was read again.
    std::string textId;
    bool hasText = false;
    float fadeStart = 0.0f;
    float fadeDuration = 0.0f;
    bool fadeIn = false;
    bool fadeOut = false;
    float scale = 1.0f;
    Matrix4 objectMatrix;

    // Times the text was laid out: once per change of its text, font, scale or texts file,
    // never per frame.
    int32_t LayoutCount() const { return layoutCount_; }

private:
    // Where SETFONT and SETTARGET look their effects up: the one this text enrolled in.
    EffectRegistry& registry_;
    // The script lines of the last FXSTART and of the commands that set the font, target and
    // text: a render problem names the line that caused it.
    MessageOrigin startOrigin_;
    MessageOrigin fontOrigin_;
    MessageOrigin targetOrigin_;
    MessageOrigin textOrigin_;
    // Render problems already reported since the last Start, one bit each.
    uint32_t reported_ = 0;
    // The render after a Load is the preload's warm-up, which runs before the script has sent
    // any command: it reports nothing.
    bool warmUp_ = false;
    // Between a Reset and the next render: the starts of a replayed time line keep reported_,
    // so start-up's runs to -1 and 0 and a catch-up to --from show a problem once, not each.
    bool replaying_ = false;

    // The record of textId, found again when the texts file changed.
    const TextRecord* record_ = nullptr;
    uint32_t recordGeneration_ = 0;
    bool recordLooked_ = false;
    // The glyphs of record_ in font at scale; stale after SETTEXT, SETFONT, SETSCALE or a new
    // texts file, and when the font's glyphs are not the ones it was laid out with.
    std::vector<TextGlyphPlace> layout_;
    const FontEffect* laidFont_ = nullptr;
    uint32_t laidFontGeneration_ = 0;
    bool layoutStale_ = true;
    int32_t layoutCount_ = 0;

    // Shows the message unless this problem was reported since the last Start or this is the
    // warm-up render.
    void Report(uint32_t problem, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The script line a render problem comes from: the command that set the missing thing, or
    // the FXSTART when nothing set it.
    MessageOrigin OriginOf(uint32_t problem) const;
    // Checks the font, target, text and object in that order and draws when all are there.
    void DrawIfReady(float time);
    const TextRecord* CurrentRecord();
    // Walks the pen over the text once, keeping every glyph that draws something.
    void LayOut(const TextRecord& text);
    void DrawText(const Mesh& object, float time);
};
