// Any bytes as the model data the import's child process sends: parsed, checked and converted
// into a scene text, which must then read as markup.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "markup/markup.h"
#include "platform/model/model_bytes.h"
#include "scene/scene_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Model model;
    std::string why;
    if (ParseModel(data, size, &model, &why) != 0) return 0;
    SceneImport::Options options;
    options.sceneName = "fuzz";
    SceneImport::Result result;
    if (SceneImport::Convert(model, options, &result, &why) != 0) return 0;
    MarkupDocument document;
    if (document.Parse(result.text.c_str()) != 0) abort();  // the converter wrote text the reader refuses
    return 0;
}
