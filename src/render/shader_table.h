#pragma once
// The shader manager's table, shared by its parts (parsing, acquisition, drawing helpers).

#include <memory>

#include "platform/base/handle_table.h"
#include "render/shader.h"

using ShaderTable = HandleTable<std::unique_ptr<Shader>>;

// The table while the manager runs, null before Init and after Shutdown.
ShaderTable* GetShaderTable();

// A copy of text: null when text is null or memory runs out.
std::unique_ptr<char[]> CopyText(const char* text);

// Loads every pass texture of a shader that holds none; on a failure the ones already loaded
// are released again. 0 / -1.
int LoadPassTextures(Shader* shader);
// Releases every pass texture the shader holds.
void ReleasePassTextures(Shader* shader);
