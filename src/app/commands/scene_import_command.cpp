#include "app/commands/scene_import_command.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <set>

#include "app/commands/command.h"
#include "platform/base/child_process.h"
#include "platform/base/text_case.h"
#include "platform/model/model_bytes.h"
#include "platform/model/model_import.h"
#include "files/read_limits.h"
#include "scene/import_previous.h"
#include "scene/scene_import.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "scene";
// The child's first byte says whether what follows is the model or the library's reason.
constexpr uint8_t kImported = 0;
constexpr uint8_t kRefused = 1;

std::vector<uint8_t> Refusal(const std::string& why) {
    std::vector<uint8_t> bytes{kRefused};
    bytes.insert(bytes.end(), why.begin(), why.end());
    return bytes;
}

int ImportInChild(const std::string& path, const ModelImportOptions& options, int fd) {
    std::vector<uint8_t> bytes;
    // What a model may take in memory is capped so that a file claiming gigabytes fails here.
    LimitAddressSpace(kImportAddressSpace);
    try {
        Model model;
        std::string why;
        if (ImportModel(path.c_str(), options, &model, &why) != 0) {
            bytes = Refusal(why);
        } else {
            SerializeModel(model, &bytes);
            bytes.insert(bytes.begin(), kImported);
        }
    } catch (const std::bad_alloc&) {
        bytes = Refusal("the model needs more than the " + std::to_string(kImportAddressSpace >> 30) +
                        " GiB of memory an import may take");
    }
    return WriteAllToPipe(fd, bytes.data(), bytes.size()) == 0 ? 0 : 1;
}

// The model through the child process, or -1 after saying why.
int ImportModelSafely(const std::string& path, const ModelImportOptions& options, Model* model) {
    std::vector<uint8_t> bytes;
    const ChildOutcome outcome = RunInChild([&path, &options](int fd) { return ImportInChild(path, options, fd); },
                                            kMaxImportBytes, kImportSeconds, &bytes);
    switch (outcome.end) {
        case ChildEnd::kSignalled:
            CommandFailed(kName, "the import library crashed reading %s (%s); nothing was written", path.c_str(),
                          strsignal(outcome.status));
            return -1;
        case ChildEnd::kTimedOut:
            CommandFailed(kName, "the import library took more than %d seconds reading %s and was stopped", kImportSeconds,
                          path.c_str());
            return -1;
        case ChildEnd::kTooLarge:
            CommandFailed(kName, "%s gives more than %zu MB of model and textures; refused", path.c_str(),
                          kMaxImportBytes >> 20);
            return -1;
        case ChildEnd::kCannotStart:
            CommandFailed(kName, "cannot start the import of %s", path.c_str());
            return -1;
        case ChildEnd::kExited:
            break;
    }
    if (outcome.status != 0 || bytes.empty()) {
        CommandFailed(kName, "the import of %s ended without a result", path.c_str());
        return -1;
    }
    if (bytes[0] == kRefused) {
        CommandFailed(kName, "cannot import %s: %s", path.c_str(), std::string(bytes.begin() + 1, bytes.end()).c_str());
        return -1;
    }
    std::string why;
    if (ParseModel(bytes.data() + 1, bytes.size() - 1, model, &why) != 0) {
        CommandFailed(kName, "the import of %s sent unreadable data (%s)", path.c_str(), why.c_str());
        return -1;
    }
    return 0;
}

bool WriteFile(const fs::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

// The demo a scene text belongs to: the folder above data/scenes/, when the text lies there.
bool DemoOfSceneText(const fs::path& text, fs::path* demo) {
    const fs::path scenes = text.parent_path();
    const fs::path data = scenes.parent_path();
    if (LowerCased(scenes.filename().string()) != "scenes" || LowerCased(data.filename().string()) != "data") return false;
    *demo = data.parent_path();
    return true;
}

// A file of data/textures/ that answers to a texture name.
struct TextureFileOnDisk {
    std::string name;  // as on the disk
    fs::path path;
    bool regular = false;  // not a link, a folder or anything else
};

// The files already in data/textures/ by the texture name they answer to, and which of them
// the scene's previous import wrote (its scene text names them): only those, and files holding
// exactly the bytes the import would write, may be replaced.
class TextureFolder {
public:
    TextureFolder(const fs::path& folder, const fs::path& previousText) {
        std::error_code error;
        // Walked with error codes: a folder that cannot be read holds nothing to keep.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::directory_entry& entry = *it;
            TextureFileOnDisk file;
            file.name = entry.path().filename().string();
            file.path = entry.path();
            file.regular = entry.symlink_status(error).type() == fs::file_type::regular;
            byName_[SceneImport::TextureNameOfFile(file.name)].push_back(std::move(file));
        }
        const uintmax_t size = fs::file_size(previousText, error);
        if (!error && fs::symlink_status(previousText, error).type() == fs::file_type::regular &&
            size <= kMarkupReadLimit.bytes) {
            std::ifstream in(previousText, std::ios::binary);
            std::string text(static_cast<size_t>(size), '\0');
            if (in.read(text.data(), static_cast<std::streamsize>(size))) own_ = SceneImport::TextureFilesOfSceneText(text);
        }
    }

    bool Taken(const std::string& name, const SceneImport::TextureFile& texture) const {
        const auto found = byName_.find(name);
        if (found == byName_.end()) return false;
        for (const TextureFileOnDisk& file : found->second) {
            if (!file.regular) return true;  // never written through, nor replaced
            if (own_.count(LowerCased(file.name))) continue;
            if (file.name == texture.fileName && SameBytes(file.path, texture.bytes)) continue;
            return true;
        }
        return false;
    }

    // The scene's own earlier files of the texture's name other than the one just written: an
    // older Targa would be found before a new JPEG of the same name.
    std::vector<fs::path> Leftovers(const SceneImport::TextureFile& texture) const {
        std::vector<fs::path> paths;
        const auto found = byName_.find(SceneImport::TextureNameOfFile(texture.fileName));
        if (found == byName_.end()) return paths;
        for (const TextureFileOnDisk& file : found->second) {
            if (file.regular && file.name != texture.fileName && own_.count(LowerCased(file.name))) paths.push_back(file.path);
        }
        return paths;
    }

private:
    static bool SameBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::error_code error;
        if (fs::file_size(path, error) != bytes.size() || error) return false;
        std::ifstream in(path, std::ios::binary);
        std::vector<char> held(bytes.size());
        return in.read(held.data(), static_cast<std::streamsize>(held.size())) &&
               memcmp(held.data(), bytes.data(), bytes.size()) == 0;
    }

    std::map<std::string, std::vector<TextureFileOnDisk>> byName_;
    std::set<std::string> own_;
};

int ImportScene(const std::string& modelPath, const std::string& outPath, const std::string& demoDirectory,
                const SceneImportFlags& flags) {
    std::error_code error;
    if (!fs::is_regular_file(modelPath, error)) return CommandFailed(kName, "cannot open %s", modelPath.c_str());
    const std::string modelName = LowerCased(fs::path(modelPath).stem().string());
    const fs::path out = fs::weakly_canonical(fs::absolute(outPath.empty() ? fs::path(demoDirectory) / "data" / "scenes" / (modelName + ".txt")
                                                      : fs::path(outPath)), error);
    fs::path demo;
    if (!DemoOfSceneText(out, &demo)) {
        return CommandFailed(kName, "%s must lie in the data/scenes/ folder of a demo, where the engine finds it",
                             out.c_str());
    }

    Model model;
    ModelImportOptions importOptions;
    importOptions.allowOutsidePaths = flags.allowOutsidePaths;
    if (ImportModelSafely(modelPath, importOptions, &model) != 0) return 1;
    const fs::path textures = demo / "data" / "textures";
    const TextureFolder folder(textures, out);
    SceneImport::Options options;
    // Named after the scene, not the model: models are often all called scene.gltf.
    options.sceneName = LowerCased(out.stem().string());
    options.defaultLights = flags.defaultLights;
    options.textureNameTaken = [&folder](const std::string& name, const SceneImport::TextureFile& texture) {
        return folder.Taken(name, texture);
    };
    SceneImport::Result result;
    std::string why;
    if (SceneImport::Convert(model, options, &result, &why) != 0) {
        return CommandFailed(kName, "%s cannot be converted: %s", modelPath.c_str(), why.c_str());
    }

    fs::create_directories(out.parent_path(), error);
    if (!result.textures.empty()) fs::create_directories(textures, error);
    std::vector<fs::path> removed;
    for (const SceneImport::TextureFile& texture : result.textures) {
        if (!WriteFile(textures / texture.fileName, texture.bytes.data(), texture.bytes.size())) {
            return CommandFailed(kName, "cannot write %s", (textures / texture.fileName).c_str());
        }
        for (const fs::path& old : folder.Leftovers(texture)) {
            if (fs::remove(old, error)) removed.push_back(old);
        }
    }
    if (!WriteFile(out, result.text.data(), result.text.size())) return CommandFailed(kName, "cannot write %s", out.c_str());
    // The engine never compares a cache with its text: an old cache would hide the new import.
    const fs::path cache = demo / "data" / "scenesbin" / (LowerCased(out.stem().string()) + ".3px");
    // Removed only in place: a folder or cache that is a link would lead elsewhere on the disk.
    const bool inPlace = fs::symlink_status(demo / "data", error).type() == fs::file_type::directory &&
                         fs::symlink_status(cache.parent_path(), error).type() == fs::file_type::directory &&
                         fs::symlink_status(cache, error).type() == fs::file_type::regular;
    const bool staleCache = inPlace && fs::remove(cache, error);

    printf("%s -> %s\n", modelPath.c_str(), out.c_str());
    for (const SceneImport::TextureFile& texture : result.textures) {
        printf("texture -> %s\n", (textures / texture.fileName).c_str());
    }
    for (const fs::path& old : removed) printf("removed the old texture %s\n", old.c_str());
    if (staleCache) printf("removed the old cache %s\n", cache.c_str());
    fputs(SceneImport::DescribeSummary(result.summary).c_str(), stdout);
    return fflush(stdout) == 0 ? 0 : CommandFailed(kName, "cannot write the summary");
}

}  // namespace

int RunSceneImport(const std::string& modelPath, const std::string& outPath, const std::string& demoDirectory,
                   const SceneImportFlags& flags) {
    // A model too large for the memory left fails the command, as any unreadable model does.
    try {
        return ImportScene(modelPath, outPath, demoDirectory, flags);
    } catch (const std::bad_alloc&) {
        return CommandFailed(kName, "not enough memory to import %s; nothing more was written", modelPath.c_str());
    }
}
