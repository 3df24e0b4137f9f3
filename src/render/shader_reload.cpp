// Reading a shader script again while the demo runs: the new shaders are built aside, and
// only when all of them are good do they take the places of the old ones.

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "markup/markup.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "render/shader_manager.h"
#include "render/shader_table.h"

namespace ShaderManager {
namespace {

struct Replacement {
    std::unique_ptr<Shader> shader;
    int32_t existing;  // the index it replaces, or -1 for a new name
};

// Everything but the name and the reference count moves: the old contents end in source.
void SwapContents(Shader& target, Shader& source) {
    std::swap(target.priority, source.priority);
    std::swap(target.passCount, source.passCount);
    std::swap(target.passes, source.passes);
    std::swap(target.autoSprite, source.autoSprite);
    std::swap(target.distortNormal, source.distortNormal);
    std::swap(target.deformer, source.deformer);
    std::swap(target.flags, source.flags);
}

bool InUse(int32_t index) {
    const Shader* shader = Get(index);
    return shader && shader->refCount > 0;
}

void ReleaseLoaded(std::vector<Replacement>& replacements, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (InUse(replacements[i].existing)) ReleasePassTextures(replacements[i].shader.get());
    }
}

}  // namespace

int ReloadFile(const char* path) {
    ShaderTable* table = GetShaderTable();
    if (!table || !path) return -1;
    MarkupDocument document;
    if (document.LoadFile(path) != 0) {
        ErrorBox("Error: Error parsing %s", path);
        return -1;
    }
    std::vector<Replacement> replacements;
    for (const auto& child : document.Root()->children) {
        if (!child->IsTag("SHADER")) continue;
        std::unique_ptr<Shader> shader = BuildShader(child.get());
        if (!shader) {
            ErrorBox("Error parsing %s\n", path);
            return -1;
        }
        for (const Replacement& earlier : replacements) {
            if (strcmp(earlier.shader->name.get(), shader->name.get()) == 0) {
                ErrorBox("Error: Shader %s has already been parsed", shader->name.get());
                ErrorBox("Error parsing %s\n", path);
                return -1;
            }
        }
        const int32_t existing = Find(shader->name.get());
        replacements.push_back(Replacement{std::move(shader), existing});
    }
    // A shader in use holds its textures; the new passes' textures must load before it changes.
    for (size_t i = 0; i < replacements.size(); ++i) {
        if (!InUse(replacements[i].existing)) continue;
        if (LoadPassTextures(replacements[i].shader.get()) != 0) {
            ReleaseLoaded(replacements, i);
            ErrorBox("Error loading the textures of shader %s from %s", replacements[i].shader->name.get(), path);
            return -1;
        }
    }
    for (Replacement& replacement : replacements) {
        if (replacement.existing == -1) {
            Trace("Parsed shader %s\n", replacement.shader->name.get());
            table->Add(std::move(replacement.shader));
            continue;
        }
        Shader* target = Get(replacement.existing);
        if (target->refCount > 0) ReleasePassTextures(target);
        SwapContents(*target, *replacement.shader);
        Trace("Reloaded shader %s\n", target->name.get());
    }
    Trace("Succesfully parsed %s\n", path);
    return 0;
}

}  // namespace ShaderManager
