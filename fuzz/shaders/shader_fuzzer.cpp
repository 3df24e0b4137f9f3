// Reads arbitrary bytes as a shader script: every "SHADER" tag is parsed into the shader table,
// then each shader is looked up again and its passes are walked.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/error_box.h"
#include "render/shader_manager.h"
#include "markup/markup.h"

namespace {
int IgnoreMessage(const char*, const char*) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(IgnoreMessage);
    const std::string text(reinterpret_cast<const char*>(data), size);
    MarkupDocument document;
    if (document.Parse(text.c_str()) != 0) return 0;
    if (ShaderManager::Init() != 0) __builtin_trap();
    for (const auto& child : document.Root()->children) {
        if (!child->IsTag("SHADER")) continue;
        const int32_t index = ShaderManager::ParseShader(child.get());
        if (index == -1) continue;
        const Shader* shader = ShaderManager::Get(index);
        if (!shader || ShaderManager::Find(shader->name.get()) != index || shader->priority < 0 || shader->priority > 15) {
            __builtin_trap();
        }
        for (uint32_t p = 0; p < shader->passCount; ++p) {
            if (shader->passes[p].texture != -1) __builtin_trap();
        }
        shader->UsesTexture();
        shader->UsesTexGen();
        ShaderManager::SetColor(index, 0x80FFFFFF);
    }
    ShaderManager::Shutdown();
    return 0;
}
