#include "scene/scene_build.h"

#include <new>
#include <string_view>

#include "markup/markup.h"
#include "platform/base/error_box.h"
#include "scene/scene_text_steps.h"

namespace {

struct SceneStep {
    bool (*read)(const MarkupNode& scene, SceneBuild* build);
    const char* message;
};

// The sections in the order they are read; a section may refer to the ones before it.
constexpr SceneStep kSceneSteps[] = {
    {ReadSceneTextures, "Error loading textures in %s "},
    {ReadSceneMaterials, "Error loading materials in %s "},
    {ReadSceneMeshes, "Error loading meshes in %s "},
    {ReadSceneCameras, "Error loading cameras in %s "},
    {ReadSceneLights, "Error loading lights in %s "},
    {ReadSceneControllers, "Error loading controlers in %s "},
};
// The first two, textures and materials, are all the materials-only pass runs.
constexpr size_t kMaterialSteps = 2;

// A step that runs out of memory fails like a step that finds broken data.
bool RunStep(const SceneStep& step, const MarkupNode& scene, SceneBuild* build) {
    try {
        return step.read(scene, build);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// What the materials-only pass needs of a scene text: the SCENE tags and their textures and
// materials. Mesh data, by far the largest part, builds no nodes.
bool KeepMaterialTags(const char* name, size_t length, size_t depth) {
    const std::string_view tag(name, length);
    if (depth == 0) return tag == "SCENE";
    if (depth == 1) return tag == "TEXTURE" || tag == "MATERIAL";
    return true;
}

// The SCENE tag of the document at path, or null (with the message in *message, the markup
// reader's reason in its %s when the file is there but does not read).
const MarkupNode* LoadScene(const char* path, MarkupTagFilter filter, MarkupDocument* document,
                            const char** message) {
    if (document->LoadFile(path, filter) != 0) {
        *message = document->Failure() == MarkupFailure::NotOpened ? "Error loading %s (doesn't exist?)"
                                                                   : "Error loading %s (%s)";
        return nullptr;
    }
    const MarkupNode* scene = document->Root()->FindChild("SCENE");
    if (!scene) *message = "No <SCENE> node in %s ";
    return scene;
}

}  // namespace

int SceneBuild::ReadText(const char* path, SceneTextOptions options) {
    MarkupDocument document;
    const char* message = nullptr;
    const MarkupNode* scene = LoadScene(path, nullptr, &document, &message);
    if (!scene) {
        ErrorBox(message, path, document.FailureReason());
        return -1;
    }
    ReadSceneInfo(*scene, this);
    for (const SceneStep& step : kSceneSteps) {
        if (!RunStep(step, *scene, this)) {
            ErrorBox(step.message, path);
            return -1;
        }
    }
    if (options.needsCamera && cameras.empty()) {
        ErrorBox("Scene doesnt have a camera!!!");
        return -1;
    }
    return 0;
}

int SceneBuild::LoadMaterials(const char* path) {
    MarkupDocument document;
    const char* message = nullptr;
    const MarkupNode* scene = LoadScene(path, KeepMaterialTags, &document, &message);
    if (!scene) return -1;
    SceneBuild build;
    for (size_t i = 0; i < kMaterialSteps; ++i) {
        if (!RunStep(kSceneSteps[i], *scene, &build)) return -1;
    }
    return 0;
}
