/*
 * Reads the texture files a scene text refers to and works out which texture name a file answers
 * to. Both paths drop the folder and lower the case first, so their results compare without regard
 * to either.
 */
#include "scene/import_previous.h"

#include <cstring>

#include "markup/markup.h"
#include "platform/base/text_case.h"
#include "scene/import_names.h"

namespace SceneImport {

namespace {

constexpr const char* kPairSuffixes[] = {"@rgb", "@alpha"};

// Only SCENE, its TEXTUREs and their FILEs are built: a detailed scene's meshes are skipped.
bool KeepTextureFiles(const char* name, size_t length, size_t depth) {
    // Lengths are compared first, so a longer tag with the same beginning does not match and
    // memcmp stays within the name.
    const auto is = [&](const char* tag) { return length == strlen(tag) && memcmp(name, tag, length) == 0; };
    return (depth == 0 && is("SCENE")) || (depth == 1 && is("TEXTURE")) || (depth == 2 && is("FILE"));
}

std::string LeafName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::set<std::string> TextureFilesOfSceneText(const std::string& text) {
    std::set<std::string> files;
    MarkupDocument document;
    // A text that fails to parse gives the same empty set as a scene without textures; the caller
    // cannot tell them apart.
    if (document.Parse(text.c_str(), KeepTextureFiles) != 0 || !document.Root()) return files;
    for (const auto& scene : document.Root()->children) {
        if (!scene->IsTag("SCENE")) continue;
        for (const auto& texture : scene->children) {
            if (!texture->IsTag("TEXTURE")) continue;
            const MarkupNode* file = texture->FindChild("FILE");
            if (!file || file->children.empty() || file->children[0]->kind != MarkupKind::String) continue;
            files.insert(LowerCased(LeafName(file->children[0]->text)));
        }
    }
    return files;
}

std::string TextureNameOfFile(const std::string& fileName) {
    std::string name = LowerCased(LeafName(fileName));
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    for (const char* suffix : kPairSuffixes) {
        const size_t length = strlen(suffix);
        if (name.size() >= length && name.compare(name.size() - length, length, suffix) == 0) {
            name.resize(name.size() - length);
            // One suffix at most is removed, so "a@alpha@rgb" keeps its "@alpha".
            break;
        }
    }
    return name;
}

}  // namespace SceneImport
