#pragma once
// Reads a model file of any format the Open Asset Import Library knows (glTF 2.0, OBJ, 3DS,
// COLLADA, FBX and the rest) into a neutral Model, with the files of its textures. Runs the
// library in the calling process: the scene import calls it only inside a child process, so
// that a file which crashes the library cannot take the program down.

#include <string>

#include "platform/model/model.h"

// Texture files larger than this are left out (their material keeps its flat colour).
inline constexpr size_t kMaxModelTextureBytes = size_t{64} * 1024 * 1024;

struct ModelImportOptions {
    // Read textures and buffers the model names outside its folder tree (refused otherwise,
    // and listed in Model::refusedFiles or marked on the texture).
    bool allowOutsidePaths = false;
};

// 0 and the model, or -1 with the library's reason in *why.
int ImportModel(const char* path, const ModelImportOptions& options, Model* model, std::string* why);
