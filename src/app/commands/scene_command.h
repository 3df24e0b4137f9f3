#pragma once
// `tessaly scene`: compile a scene text into its binary cache, and describe a scene (text or
// cache), inside a demo directory with its shaders, textures and package, as the engine does.

extern const char kSceneUsage[];

int RunSceneCommand(int argc, char** argv);
