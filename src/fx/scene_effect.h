#pragma once
// Plays one exported 3D scene on a layer: the scene is read from its binary cache, which is
// written from the scene text first when it is missing; script commands switch cameras, set
// fog, move and morph the viewport, shake the camera, shift the animation and hide the scene.

#include <cstdint>

#include "fx/command_words.h"
#include "fx/effect.h"
#include "fx/scene_viewport.h"
#include "scene/scene.h"

constexpr size_t kSceneWordSize = CommandWords::kWordSize;

class SceneEffect final : public Effect {
public:
    explicit SceneEffect(const char* name, EffectRegistry& registry = EffectRegistry::Program());
    ~SceneEffect() override;

    // The first word names the scene text under data/scenes/; its cache lives in data/scenesbin/.
    int Load(const char* text) override;
    int Shut() override;
    // Deletes the cache first, so the scene is built again from its text.
    int Reload(const char* text) override;
    // Builds the scene again from its text into a new scene and writes the cache anew; only
    // when that works does the new scene take the old one's place. 0 / -1 (old scene kept).
    int ReloadFromText();
    // True when the effect holds the scene of that text (a path below the demo directory).
    bool UsesSceneText(const char* textPath) const;
    int Start(float time) override;
    int Stop() override;
    int Reset() override;
    int Render(float time) override;
    int Command(float time, const char* text) override;
    int32_t GetLoadHelp(const HelpEntry** table) override;
    int32_t GetCommandHelp(const HelpEntry** table) override;

    Scene& GetScene() { return scene; }

    // The viewport the scene is drawn with at `time`, before clipping; a morph whose time is
    // over ends here.
    SceneViewport ViewportAt(float time);

    Scene scene;
    bool loaded = false;
    char sceneWord[kSceneWordSize] = {};  // the scene's name as Load was given it
    bool visible = true;
    SceneViewport viewportFrom = kFullViewport;
    SceneViewport viewportTo = kFullViewport;
    bool morphForward = false;
    float morphStart = 0.0f;
    float morphDuration = 0.0f;
    bool morphActive = false;
};
