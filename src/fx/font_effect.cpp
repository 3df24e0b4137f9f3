/*
 * Turns a scene text into a font by building a glyph table over the scene's meshes. Load,
 * ReloadFromText and Shut change scene, glyphs and generation together, since the table points
 * into the meshes and texts compare the generation. The stored scene word lets the font be rebuilt
 * later without its load text.
 */
#include "fx/font_effect.h"

#include "fx/command_notes.h"
#include "fx/scene_file.h"

namespace {

const HelpEntry kLoadHelp[] = {
    {"filename.txt",
     "loads a font from the scene data/scenes/filename.txt (cached in data/scenesbin/).\r\n"
     "Each mesh is a glyph: named by its character, or CHAR_code for any code"},
};

}  // namespace

FontEffect::FontEffect(const char* name, EffectRegistry& registry) : Effect(name, registry) {}

FontEffect::~FontEffect() { Shut(); }

int FontEffect::Load(const char* text) {
    // Emptied before the scene is replaced, so no glyph refers to an old mesh even if loading
    // fails.
    glyphs = FontGlyphs{};
    ++generation;
    CommandWords words(text);
    if (!words.Next(sceneWord)) sceneWord[0] = '\0';
    SceneTextOptions options;
    options.needsCamera = false;
    if (LoadSceneFile(text, &scene, &loaded, options) != 0) {
        loaded = false;
        return -1;
    }
    BuildFontGlyphs(scene, &glyphs);
    return 0;
}

int FontEffect::ReloadFromText() {
    // Without a loaded font or a scene word there is nothing to rebuild.
    if (!loaded || sceneWord[0] == '\0') return -1;
    SceneTextOptions options;
    options.needsCamera = false;
    Scene fresh;
    if (RebuildSceneFile(sceneWord, &fresh, options) != 0) return -1;
    // The glyphs point into the meshes: made again from the new ones.
    glyphs = FontGlyphs{};
    ++generation;
    // Runs only after the rebuild succeeded; the table is then filled from the member scene, which
    // outlives the local one.
    scene.TakeContents(fresh);
    BuildFontGlyphs(scene, &glyphs);
    return 0;
}

bool FontEffect::UsesSceneText(const char* textPath) const {
    return loaded && sceneWord[0] != '\0' && SceneFileIs(sceneWord, textPath);
}

int FontEffect::Shut() {
    // The glyphs point into the scene's meshes, so they go first.
    glyphs = FontGlyphs{};
    ++generation;
    scene.Clear();
    loaded = false;
    return 0;
}

int FontEffect::Reload(const char* text) {
    RemoveSceneCache(text);
    return Effect::Reload(text);
}

int32_t FontEffect::GetLoadHelp(const HelpEntry** table) {
    if (table) *table = kLoadHelp;
    return static_cast<int32_t>(sizeof kLoadHelp / sizeof kLoadHelp[0]);
}

int FontEffect::Command(float time, const char* text) {
    Effect::Command(time, text);
    NoteUnknownCommandWord(*this, text, "and no other");
    return 0;
}
