#include "scene/scene_build.h"
#include "scene/scene_cache.h"

int SceneBuild::LoadText(const char* path, Stream* stream, SceneTextOptions options) {
    // The build is large (every vertex of the scene) and goes as soon as the cache is written.
    auto build = std::make_unique<SceneBuild>();
    if (build->ReadText(path, options) != 0) return -1;
    return SceneCache::Write(*build, stream);
}
