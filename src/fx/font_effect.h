#pragma once
// A font for the text effects: a scene text under data/scenes/ (cached like any scene) whose
// meshes are the glyphs, modelled standing in the x-z plane with their origin at the pen. Text
// effects find it by name; it draws nothing itself.

#include <cstdint>

#include "fx/command_words.h"
#include "fx/effect.h"
#include "fx/font_glyphs.h"
#include "scene/scene.h"

class FontEffect final : public Effect {
public:
    explicit FontEffect(const char* name, EffectRegistry& registry = EffectRegistry::Program());
    ~FontEffect() override;

    // The first word names the font's scene text; a font needs no camera.
    int Load(const char* text) override;
    int Shut() override;
    // Deletes the cache first, so the font is built again from its text.
    int Reload(const char* text) override;
    // Builds the font again from its changed text; only when that works do the new glyphs
    // take the old ones' place. 0 / -1 (old font kept).
    int ReloadFromText();
    // True when the font is the scene text at textPath (a path below the demo directory).
    bool UsesSceneText(const char* textPath) const;
    int Start(float) override { return 0; }
    int Stop() override { return 0; }
    int Reset() override { return 0; }
    // LAYER only: the base command.
    int Command(float time, const char* text) override;
    int32_t GetLoadHelp(const HelpEntry** table) override;

    // Set by a successful Load, cleared by Shut and by a failed Load.
    bool IsLoaded() const { return loaded; }
    float LineHeight() const { return glyphs.lineHeight; }
    // Changes whenever the glyphs are made again or dropped (Load, ReloadFromText, Shut): a text
    // laid out with older glyphs lays itself out again.
    uint32_t Generation() const { return generation; }
    const FontGlyph& Glyph(unsigned char code) const { return glyphs.glyphs[code]; }

    Scene scene;
    bool loaded = false;
    FontGlyphs glyphs;
    uint32_t generation = 0;
    char sceneWord[CommandWords::kWordSize] = {};  // the font's scene name as Load was given it
};
