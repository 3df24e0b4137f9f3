// Textures and materials: the materials become shaders, unless a shader script already
// defines a shader of the material's name.

#include <cstring>

#include "markup/markup.h"
#include "render/shader_manager.h"
#include "render/truncate.h"
#include "scene/scene_build.h"
#include "scene/scene_text_steps.h"
#include "scene/scene_text_values.h"

namespace {

constexpr int32_t kNoTexture = -1;
// What a material whose texture IDs name no texture shows when it gives no DIFFUSECOLOR.
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};

D3DCOLOR PackColour(const float rgb[3]) {
    return (UnitToByte(rgb[0]) << 16) | (UnitToByte(rgb[1]) << 8) | UnitToByte(rgb[2]);
}

// The base name of the texture an ID names, or null for -1 and for a scene without textures.
const char* TextureOf(const SceneBuild& build, int32_t id) {
    if (id == kNoTexture) return nullptr;
    const int32_t position = build.textureIds.Resolve(id, build.textures.size());
    return position == -1 ? nullptr : build.textures[static_cast<size_t>(position)].c_str();
}

// A shader made from the material's texture IDs; false when a tag it needs is missing. The
// shader index is -1 when the shader cannot be made (a texture that does not load).
bool CreateMaterialShader(const MarkupNode& material, const char* name, const SceneBuild& build, int32_t* shader) {
    int32_t diffuseId = 0;
    int32_t reflectionId = 0;
    if (!ReadInt(material, "DIFFUSETEXTUREID", &diffuseId) || !ReadInt(material, "REFLECTIONTEXTUREID", &reflectionId)) {
        return false;
    }
    const char* diffuse = TextureOf(build, diffuseId);
    const char* reflection = TextureOf(build, reflectionId);
    float rgb[3];
    if (diffuseId == kNoTexture && reflectionId == kNoTexture) {
        if (!ReadFloats(material, "DIFFUSECOLOR", rgb, 3)) return false;
        *shader = ShaderManager::Create(name, ShaderKind::FlatColor, nullptr, nullptr, PackColour(rgb));
    } else if (!diffuse && !reflection) {
        // IDs in a scene without textures: the material goes on untextured, in its colour if it
        // gives one.
        if (!ReadFloats(material, "DIFFUSECOLOR", rgb, 3)) std::memcpy(rgb, kWhite, sizeof rgb);
        *shader = ShaderManager::Create(name, ShaderKind::FlatColor, nullptr, nullptr, PackColour(rgb));
    } else if (!diffuse) {
        *shader = ShaderManager::Create(name, ShaderKind::SphereMapped, reflection, nullptr, 0);
    } else if (!reflection) {
        *shader = ShaderManager::Create(name, ShaderKind::Textured, diffuse, nullptr, 0);
    } else {
        *shader = ShaderManager::Create(name, ShaderKind::TexturedWithReflection, diffuse, reflection, 0);
    }
    return true;
}

}  // namespace

bool ReadSceneTextures(const MarkupNode& scene, SceneBuild* build) {
    for (const auto& child : scene.children) {
        if (!child->IsTag("TEXTURE")) continue;
        int32_t id = 0;
        const char* file = ReadString(*child, "FILE");
        char baseName[kMaxPath];
        if (!ReadInt(*child, "ID", &id) || !file || PathBaseName(baseName, file) != 0) return false;
        build->textures.emplace_back(baseName);
        build->textureIds.Set(id, static_cast<int32_t>(build->textures.size() - 1));
    }
    return true;
}

bool ReadSceneMaterials(const MarkupNode& scene, SceneBuild* build) {
    for (const auto& child : scene.children) {
        if (!child->IsTag("MATERIAL")) continue;
        int32_t id = 0;
        int32_t ignored = 0;
        const char* name = ReadString(*child, "NAME");
        if (!ReadInt(*child, "ID", &id) || !name || !ReadInt(*child, "DIFFUSETEXTUREID", &ignored) ||
            !ReadInt(*child, "REFLECTIONTEXTUREID", &ignored)) {
            return false;
        }
        int32_t shader = -1;
        // A shader script that defines the material's name wins over the scene's description.
        if (ShaderManager::Find(name) != -1) {
            shader = ShaderManager::Acquire(name);
        } else if (!CreateMaterialShader(*child, name, *build, &shader)) {
            return false;
        }
        build->materials.push_back(shader);
        build->materialIds.Set(id, static_cast<int32_t>(build->materials.size() - 1));
    }
    return true;
}
