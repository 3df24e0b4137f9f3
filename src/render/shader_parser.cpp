/*
 * Reads shader scripts into the shader table. ParseDirectory hands each file it finds to
 * ParseFile, which passes every "SHADER" tag to ParseShader; that one builds the shader aside
 * through BuildShader and adds it only when complete. A failure travels back up and ends the file
 * and the directory walk. No texture is loaded here: the shaders enter with a reference count of
 * 0, and ShaderManager::Acquire loads their textures on first use. The table must exist before
 * anything is parsed.
 */
#include <cstring>
#include <memory>

#include "files/file_system.h"
#include "platform/base/error_box.h"
#include "platform/base/text_case.h"
#include "platform/base/trace.h"
#include "platform/base/try_allocate.h"
#include "render/shader_manager.h"
#include "render/shader_pass_parser.h"
#include "render/shader_table.h"
#include "render/shader_words.h"
#include "files/path.h"
#include "markup/markup.h"

namespace ShaderManager {

namespace {

// The text belongs to the markup node and is not copied, so it lasts only as long as the document.
// Null when the tag is missing, empty or does not start with a string.
const char* NameOf(const MarkupNode* shaderTag) {
    const MarkupNode* name = shaderTag->FindChild("NAME");
    if (!name || name->children.empty()) return nullptr;
    const MarkupNode* first = name->children[0].get();
    return first->kind == MarkupKind::String ? first->text : nullptr;
}

void ParseShaderKeywords(const MarkupNode* node, Shader* shader) {
    // "NOCULL" and "STATIC" are looked up inside "VOXELIZE", so they have no effect when written
    // directly in the shader.
    if (const MarkupNode* voxelize = node->FindChild("VOXELIZE")) {
        shader->flags |= kShaderVoxelize;
        if (voxelize->FindChild("NOCULL")) shader->flags |= kShaderVoxelNoCull;
        if (voxelize->FindChild("STATIC")) shader->flags |= kShaderVoxelStatic;
    }
    if (node->FindChild("AUTOSPRITE")) {
        shader->autoSprite = 1;
        shader->flags |= kShaderSoftwarePath;
    }
    if (node->FindChild("DISTORTNORMAL")) {
        shader->distortNormal = 1;
        shader->flags |= kShaderSoftwarePath;
    }
    const MarkupNode* priority = node->FindChild("PRIORITY");
    // A missing or unknown word leaves the default, PR_OPAQUE.
    if (priority && !priority->children.empty() && priority->children[0]->kind == MarkupKind::String) {
        uint32_t value = 0;
        if (LookUpShaderWord(kPriorityWords, priority->children[0]->text, &value)) {
            shader->priority = static_cast<int32_t>(value);
        }
    }
}

}  // namespace

std::unique_ptr<Shader> BuildShader(const MarkupNode* node) {
    if (!node) return nullptr;
    const char* written = NameOf(node);
    if (!written) {
        ErrorBox("Error: Shader has no name");
        return nullptr;
    }
    auto shader = std::make_unique<Shader>();
    shader->name = CopyText(written);
    if (!shader->name) return nullptr;
    UpperCaseInPlace(shader->name.get());
    uint32_t passCount = 0;
    // Counted first so the array is allocated once at its final size. The loop below uses the same
    // test, so next cannot run past it. A shader without passes is accepted and keeps a null
    // array.
    for (const auto& child : node->children) passCount += child->IsTag("PASS") ? 1 : 0;
    if (passCount > 0) {
        shader->passes = TryAllocate<ShaderPass>(passCount);
        if (!shader->passes) return nullptr;
    }
    shader->passCount = passCount;
    uint32_t next = 0;
    for (const auto& child : node->children) {
        if (!child->IsTag("PASS")) continue;
        // Returning here also frees the passes already read, since the shader is still held only
        // by this function.
        if (ParseShaderPass(child.get(), &shader->passes[next++]) != 0) return nullptr;
    }
    ParseShaderKeywords(node, shader.get());
    return shader;
}

int32_t ParseShader(const MarkupNode* node) {
    ShaderTable* table = GetShaderTable();
    if (!table || !node) return -1;
    const char* written = NameOf(node);
    if (written) {
        // A second shader of a name is refused before any of its passes is read.
        char key[kMaxPath];
        // A name too long for the buffer skips this early test and is caught by the check on the
        // built shader below.
        if (strlen(written) < sizeof key) {
            strcpy(key, written);
            UpperCaseInPlace(key);
            if (Find(key) != -1) {
                ErrorBox("Error: Shader %s has already been parsed", written);
                Trace("Failed to parse shader %s\n", written);
                return -1;
            }
        }
    }
    // Built aside and added only once every pass has parsed.
    std::unique_ptr<Shader> shader = BuildShader(node);
    if (!shader) return -1;
    // Needed for the long names that the early test passed over, where no table entry may be
    // duplicated either.
    if (Find(shader->name.get()) != -1) {
        ErrorBox("Error: Shader %s has already been parsed", written);
        Trace("Failed to parse shader %s\n", written);
        return -1;
    }
    const char* name = shader->name.get();
    const int32_t index = table->Add(std::move(shader));
    Trace("Parsed shader %s\n", name);
    return index;
}

int ParseFile(const char* path) {
    MarkupDocument document;
    if (document.LoadFile(path) != 0) {
        ErrorBox("Error: Error parsing %s", path);
        return -1;
    }
    for (const auto& child : document.Root()->children) {
        if (!child->IsTag("SHADER")) continue;
        // Shaders added from earlier in the file stay in the table; only the rest of the file is
        // skipped.
        if (ParseShader(child.get()) == -1) {
            ErrorBox("Error parsing %s\n", path);
            return -1;
        }
    }
    Trace("Succesfully parsed %s\n", path);
    return 0;
}

int ParseDirectory(const char* directory) {
    if (!FileSystem::FindFirst(directory, kShaderPattern)) {
        FileSystem::FindClose();
        // A directory without scripts counts as success.
        return 0;
    }
    int result = 0;
    char path[kMaxPath];
    while (FileSystem::FindNext(path)) {
        if (ParseFile(path) != 0) {
            result = -1;
            // Leaves the loop instead of returning, so that the search is still closed below.
            break;
        }
    }
    FileSystem::FindClose();
    return result;
}

}  // namespace ShaderManager
