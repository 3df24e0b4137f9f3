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
constexpr float kByteScale = 255.0f;

uint32_t ColourByte(float value) { return static_cast<uint32_t>(TruncateToInt32(value * kByteScale)); }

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
    if (!diffuse && !reflection) {
        float rgb[3];
        if (!ReadFloats(material, "DIFFUSECOLOR", rgb, 3)) return false;
        const D3DCOLOR color = (ColourByte(rgb[0]) << 16) | (ColourByte(rgb[1]) << 8) | ColourByte(rgb[2]);
        *shader = ShaderManager::Create(name, ShaderKind::FlatColor, nullptr, nullptr, color);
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
