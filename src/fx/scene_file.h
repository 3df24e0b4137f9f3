#pragma once
// A scene read for an effect: from its binary cache under data/scenesbin/, which is written
// from the scene text under data/scenes/ first when it is missing or cannot be read. Scene
// effects and fonts load their scenes this way.

#include "scene/scene.h"
#include "scene/scene_build.h"

// The first word of text names the scene text. Fills scene and sets *loaded: 0, or -1 (with
// *loaded cleared once the word made valid paths; a text with no word changes nothing).
int LoadSceneFile(const char* text, Scene* scene, bool* loaded, SceneTextOptions options = {});

// Deletes the cache of the scene the first word names, so the next load builds it again.
void RemoveSceneCache(const char* text);
