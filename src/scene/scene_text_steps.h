#pragma once
// The sections of a scene text, read in the order LoadText runs them. Each step reads the
// SCENE tag's children of its kind into the build and returns false when a tag it needs is
// missing, holds a value of the wrong kind or breaks a count; the caller shows the message.

struct MarkupNode;
struct SceneBuild;

// FRAMERATE and AMBIENT from SCENEINFO (30 and black when absent).
void ReadSceneInfo(const MarkupNode& scene, SceneBuild* build);
bool ReadSceneTextures(const MarkupNode& scene, SceneBuild* build);
bool ReadSceneMaterials(const MarkupNode& scene, SceneBuild* build);
bool ReadSceneMeshes(const MarkupNode& scene, SceneBuild* build);
bool ReadSceneCameras(const MarkupNode& scene, SceneBuild* build);
bool ReadSceneLights(const MarkupNode& scene, SceneBuild* build);
bool ReadSceneControllers(const MarkupNode& scene, SceneBuild* build);
