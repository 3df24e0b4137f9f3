#include "scene/scene_build.h"

#include <new>

#include "platform/base/error_box.h"
#include "scene/scene_cache.h"

int SceneBuild::LoadText(const char* path, Stream* stream, SceneTextOptions options) {
    // A scene too large for the memory left fails its load; the run goes on.
    try {
        // The build is large (every vertex of the scene) and goes as soon as the cache is written.
        auto build = std::make_unique<SceneBuild>();
        if (build->ReadText(path, options) != 0) return -1;
        return SceneCache::Write(*build, stream);
    } catch (const std::bad_alloc&) {
        ErrorBox("Not enough memory to load the scene %s", path);
        return -1;
    }
}
