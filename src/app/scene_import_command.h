#pragma once
// `tessaly scene import MODEL [OUT.txt]`: a model file of a modelling tool of today, read by
// the Open Asset Import Library in a child process, converted into a scene text with its
// texture files in the demo's data/textures/, and a summary of what came across.

#include <string>

// Limits on the child that runs the import library: it is killed when it takes longer or
// sends more (the model and all its textures, as bytes).
inline constexpr int kImportSeconds = 300;
inline constexpr size_t kMaxImportBytes = size_t{1} << 30;

// modelPath as given; outPath empty for data/scenes/<model name>.txt inside demoDirectory.
int RunSceneImport(const std::string& modelPath, const std::string& outPath, const std::string& demoDirectory);
