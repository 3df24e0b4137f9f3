#pragma once
// The folder tree a model may read from: a model that comes from anywhere must not pull a
// private file (../../.ssh/id_rsa, /etc/passwd) into a demo its author then publishes. A path
// is judged after '..', repeated separators and symbolic links are resolved.

#include <filesystem>
#include <string>

struct ModelFolder {
    std::filesystem::path root;       // the model's folder, resolved
    std::filesystem::path modelFile;  // the model itself, resolved (it may be a link to elsewhere)
    bool allowOutside = false;
};

// The folder of the model at modelPath (relative paths from the current directory).
ModelFolder FolderOfModel(const std::string& modelPath, bool allowOutside);

// Whether the file may be read: it is the model, it lies in the folder tree, or every path is allowed.
bool MayRead(const ModelFolder& folder, const std::filesystem::path& file);
