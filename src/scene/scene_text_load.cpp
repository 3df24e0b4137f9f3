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
        if (SceneCache::Write(*build, stream) == 0) return 0;
        ErrorBox("The cache of the scene %s could not be written", path);
        return -1;
    } catch (const std::bad_alloc&) {
        ErrorBox("Not enough memory to load the scene %s", path);
        return -1;
    }
}
