#pragma once
// The description `tessaly scene info` prints of a loaded scene.

#include <cstdio>

class Scene;

void PrintSceneInfo(const char* path, const Scene& scene, FILE* out);
