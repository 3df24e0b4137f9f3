/*
 * Keeps the shaders in one table, found by upper-case name and handed out by index, and counts the
 * users of each. Acquire looks a name up and falls back on Create, which fills the passes of a
 * built-in kind and loads their textures. Release drops the textures when the count reaches zero
 * but leaves the entry in the table, so its index stays good and a later Acquire loads them again.
 * Init has to come first: without the table, lookups find nothing and Create fails.
 */
#include "render/shader_manager.h"

#include <cstring>
#include <memory>

#include "files/path.h"
#include "platform/base/text_case.h"
#include "platform/base/try_allocate.h"
#include "render/deformers.h"
#include "render/render_queue.h"
#include "render/shader_table.h"
#include "render/texture_manager.h"

namespace {

std::unique_ptr<ShaderTable> shaders;
// Index of the "NULL" shader, on which the manager itself holds one reference between Init and
// Shutdown; -1 otherwise.
int32_t nullShader = -1;

// The passes of the built-in kinds; false for an unknown kind or when memory runs out.
bool FillBuiltInPasses(Shader* shader, ShaderKind kind, const char* texture, const char* secondTexture,
                       D3DCOLOR color) {
    const uint32_t count = kind == ShaderKind::TexturedWithReflection ? 2 : 1;
    // The kind is checked before anything is allocated, so an unknown one leaves the shader
    // untouched.
    switch (kind) {
        case ShaderKind::Untextured:
        case ShaderKind::Textured:
        case ShaderKind::SphereMapped:
        case ShaderKind::TexturedWithReflection:
        case ShaderKind::FlatColor:
            break;
        default:
            return false;
    }
    shader->passes = TryAllocate<ShaderPass>(count);
    if (!shader->passes) return false;
    shader->passCount = count;
    ShaderPass& first = shader->passes[0];
    // These two kinds take no texture, so the names passed in are ignored, and culling is off so
    // both faces are drawn.
    if (kind == ShaderKind::Untextured || kind == ShaderKind::FlatColor) {
        first.cullMode = D3DCULL_NONE;
        if (kind == ShaderKind::FlatColor) {
            // Only the first argument changes. The default operation still modulates it with the
            // diffuse colour, so lighting or vertex colours tint the flat colour.
            first.colorArg1 = D3DTA_TFACTOR;
            first.textureFactor = color;
        }
        return true;
    }
    // A null name is allowed and leaves the pass without a texture; only a copy that runs out of
    // memory fails.
    if (texture && !(first.textureName = CopyText(texture))) return false;
    if (kind == ShaderKind::SphereMapped) first.texGen = kTexGenSphereReflection;
    if (kind == ShaderKind::TexturedWithReflection) {
        // The reflection pass leaves the target colour as it is (ZERO / ONE).
        ShaderPass& second = shader->passes[1];
        if (secondTexture && !(second.textureName = CopyText(secondTexture))) return false;
        second.texGen = kTexGenSphereReflection;
        second.srcBlend = D3DBLEND_ZERO;
        second.destBlend = D3DBLEND_ONE;
    }
    return true;
}


}  // namespace

ShaderTable* GetShaderTable() { return shaders.get(); }

// Each index is reset to -1 after its release, so calling this again, or on a shader that was only
// partly loaded, releases nothing twice.
void ReleasePassTextures(Shader* shader) {
    for (uint32_t p = 0; p < shader->passCount; ++p) {
        ShaderPass& pass = shader->passes[p];
        if (pass.texture != -1) TextureManager::Release(pass.texture);
        pass.texture = -1;
    }
}

// All or nothing: if the third texture fails, the first two are released again and every pass ends
// at -1. Call it only while no pass holds a texture, since it overwrites the indices without
// releasing them.
int LoadPassTextures(Shader* shader) {
    for (uint32_t p = 0; p < shader->passCount; ++p) {
        ShaderPass& pass = shader->passes[p];
        if (!pass.textureName) continue;
        pass.texture = TextureManager::Load(pass.textureName.get());
        if (pass.texture == -1) {
            ReleasePassTextures(shader);
            return -1;
        }
    }
    return 0;
}


// Null means either a null text or no memory, so callers that allow a null text test for it before
// calling.
std::unique_ptr<char[]> CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t size = strlen(text) + 1;
    std::unique_ptr<char[]> copy = TryAllocate<char>(size);
    if (copy) memcpy(copy.get(), text, size);
    return copy;
}

// A pass left at its defaults counts even without a texture name, because colorArg1 starts as
// D3DTA_TEXTURE.
bool Shader::UsesTexture() const {
    for (uint32_t p = 0; p < passCount; ++p) {
        const ShaderPass& pass = passes[p];
        if (pass.colorArg1 == D3DTA_TEXTURE || pass.colorArg2 == D3DTA_TEXTURE || pass.alphaArg1 == D3DTA_TEXTURE ||
            pass.alphaArg2 == D3DTA_TEXTURE) {
            return true;
        }
    }
    return false;
}

bool Shader::UsesTexGen() const {
    for (uint32_t p = 0; p < passCount; ++p) {
        if (passes[p].texGen != kTexGenPassThrough) return true;
    }
    return false;
}

namespace ShaderManager {

// The table is made first because Create refuses to work without it, and the texture manager is
// started before any pass could ask it for a texture.
int Init() {
    shaders = std::make_unique<ShaderTable>(1);
    TextureManager::Init();
    InitDeformerRandomTable();
    ResetPolygonCount();
    nullShader = Create(kNullShaderName, ShaderKind::Untextured, nullptr, nullptr, 0);
    return nullShader == -1 ? -1 : 0;
}

void Shutdown() {
    // Makes a second call, or one without Init, do nothing.
    if (!shaders) return;
    Release(nullShader);
    nullShader = -1;
    for (int32_t i = shaders->First(); i != ShaderTable::kNone;) {
        // Read before the removal, because the walk cannot continue from an entry that is gone.
        const int32_t next = shaders->Next(i);
        ReleasePassTextures(shaders->Get(i)->get());
        shaders->Remove(i);
        i = next;
    }
    shaders.reset();
    // Last, because the passes above give their textures back through the texture manager.
    TextureManager::Shutdown();
}

// Walks the whole table, so its cost grows with the number of shaders. The name is compared in
// full apart from case, with no path stripped; Create reduces its name to the base name before it
// asks.
int32_t Find(const char* name) {
    if (!shaders || !name) return -1;
    for (int32_t i = shaders->First(); i != ShaderTable::kNone; i = shaders->Next(i)) {
        if (EqualsUpperCased((*shaders->Get(i))->name.get(), name)) return i;
    }
    return -1;
}

Shader* FindByName(const char* name) { return Get(Find(name)); }

// The table keeps ownership, so the pointer must not be deleted and is dead once the entry is
// removed.
Shader* Get(int32_t index) {
    if (!shaders) return nullptr;
    std::unique_ptr<Shader>* entry = shaders->Get(index);
    return entry ? entry->get() : nullptr;
}

int GetName(int32_t index, char* name) {
    const Shader* shader = Get(index);
    // The length must stay below kMaxPath so that the terminator still fits in the caller's
    // buffer.
    if (!shader || !name || strlen(shader->name.get()) >= kMaxPath) return -1;
    strcpy(name, shader->name.get());
    return 0;
}

int32_t GetNullShader() { return nullShader; }

int32_t Acquire(const char* name) {
    const int32_t index = Find(name);
    if (index == -1) return Create(name, ShaderKind::Textured, name, nullptr, 0);
    Shader* shader = Get(index);
    // A shader read from a script starts with a count of 0 and no textures. The first Acquire
    // loads them and makes it 1, the second only makes it 2. If loading fails the count stays 0,
    // so a later call can try again.
    if (shader->refCount == 0 && shader->passCount > 0 && LoadPassTextures(shader) != 0) return -1;
    ++shader->refCount;
    return index;
}

int32_t Create(const char* name, ShaderKind kind, const char* texture, const char* secondTexture, D3DCOLOR color) {
    char key[kMaxPath];
    if (!shaders || !name || PathBaseName(key, name) != 0) return -1;
    UpperCaseInPlace(key);
    const int32_t existing = Find(key);
    if (existing != -1) {
        ++Get(existing)->refCount;
        return existing;
    }
    auto shader = std::make_unique<Shader>();
    shader->name = CopyText(key);
    if (!shader->name || !FillBuiltInPasses(shader.get(), kind, texture, secondTexture, color)) return -1;
    // Loaded before the shader enters the table, so a missing texture leaves no half-made entry
    // behind.
    if (LoadPassTextures(shader.get()) != 0) return -1;
    shader->refCount = 1;
    return shaders->Add(std::move(shader));
}

int Release(int32_t index) {
    Shader* shader = Get(index);
    if (!shader) return -1;
    // A release without a matching acquisition must not drive the count below zero, or the
    // next acquisition would skip loading the textures.
    if (shader->refCount <= 0) return 0;
    if (--shader->refCount == 0) ReleasePassTextures(shader);
    return 0;
}

int SetColor(int32_t index, D3DCOLOR argb) {
    Shader* shader = Get(index);
    if (!shader) return -1;
    for (uint32_t p = 0; p < shader->passCount; ++p) {
        ShaderPass& pass = shader->passes[p];
        if (pass.colorArg1 == D3DTA_TFACTOR || pass.colorArg2 == D3DTA_TFACTOR) pass.textureFactor = argb;
        pass.alphaOp = D3DTOP_SELECTARG1;
        pass.alphaArg1 = D3DTA_TFACTOR;
        // The result is source × alpha plus target × (1 − alpha). The pass's former blend and
        // alpha settings are overwritten, for everyone who shares this index.
        pass.srcBlend = D3DBLEND_SRCALPHA;
        pass.destBlend = D3DBLEND_INVSRCALPHA;
    }
    return 0;
}

}  // namespace ShaderManager
