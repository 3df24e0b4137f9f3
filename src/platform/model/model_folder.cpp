#include "platform/model/model_folder.h"

#include <algorithm>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Absolute, with links of the part that exists followed and '.' and '..' taken out; empty
// when the path cannot be resolved.
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : path, error);
    if (error) return {};
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) return {};
    return resolved.lexically_normal();
}

bool Within(const fs::path& root, const fs::path& file) {
    if (root.empty() || file.empty()) return false;
    // A resolved folder may end in an empty name ("/a/b/"): compare the names that are there.
    auto rootEnd = root.end();
    if (rootEnd != root.begin() && std::prev(rootEnd)->empty()) --rootEnd;
    const auto mismatch = std::mismatch(root.begin(), rootEnd, file.begin(), file.end());
    return mismatch.first == rootEnd && mismatch.second != file.end();
}

}  // namespace

ModelFolder FolderOfModel(const std::string& modelPath, bool allowOutside) {
    ModelFolder folder;
    folder.root = Resolved(fs::path(modelPath).parent_path());
    folder.modelFile = Resolved(modelPath);
    folder.allowOutside = allowOutside;
    return folder;
}

bool MayRead(const ModelFolder& folder, const fs::path& file) {
    if (folder.allowOutside) return true;
    const fs::path resolved = Resolved(file);
    if (resolved.empty()) return false;
    return resolved == folder.modelFile || Within(folder.root, resolved);
}
