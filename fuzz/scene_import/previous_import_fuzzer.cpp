// Any bytes as the scene text an earlier import left: the texture files it names are found, or
// none, and each gives the texture name it answers to.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/import_previous.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& file : SceneImport::TextureFilesOfSceneText(text)) SceneImport::TextureNameOfFile(file);
    SceneImport::TextureNameOfFile(text);
    return 0;
}
