#pragma once
// `tessaly scene import MODEL [OUT.txt]`: a model file of a modelling tool of today, read by
// the Open Asset Import Library in a child process, converted into a scene text with its
// texture files in the demo's data/textures/, and a summary of what came across.

#include <string>

// Limits on the child that runs the import library: it is killed when it takes longer or
// sends more (the model and all its textures, as bytes).
inline constexpr int kImportSeconds = 300;
inline constexpr size_t kMaxImportBytes = size_t{1} << 30;
// Address space of that child: the library's scene, our record of it and the bytes sent each
// hold up to kMaxImportBytes, with room left for the library's working memory and the
// program's own mappings. A model that needs more is refused rather than filling the machine.
inline constexpr size_t kImportAddressSpace = size_t{4} << 30;

struct SceneImportFlags {
    // Read textures and buffers the model names outside its own folder tree.
    bool allowOutsidePaths = false;
    // Give a model without lights a key and a fill light (--no-default-lights: drawn unlit).
    bool defaultLights = true;
};

// modelPath as given; outPath empty for data/scenes/<model name>.txt inside demoDirectory.
int RunSceneImport(const std::string& modelPath, const std::string& outPath, const std::string& demoDirectory,
                   const SceneImportFlags& flags);
