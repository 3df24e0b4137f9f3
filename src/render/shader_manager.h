#pragma once
// Every shader of the demo in one table: shaders read from the shader scripts at start-up and
// simple ones made on demand, counted by reference; a shader's textures are loaded while it is
// in use. Meshes keep shader indices, which stay valid until Shutdown.

#include <cstdint>
#include <memory>

#include "render/shader.h"

struct MarkupNode;

// Kinds of the shaders that Create makes.
enum class ShaderKind : int32_t {
    Untextured = 0,
    Textured = 1,
    SphereMapped = 2,
    TexturedWithReflection = 3,
    FlatColor = 4,
};

namespace ShaderManager {

constexpr char kNullShaderName[] = "NULL";
constexpr char kShaderDirectory[] = "data/shaders/";
constexpr char kShaderPattern[] = "*.txt";

// Creates the shader and texture tables, the deformers' random table and the "NULL" shader,
// and zeroes the polygon counter. -1 when "NULL" cannot be made.
int Init();
// Frees every shader and both tables.
void Shutdown();

// Parses every "*.txt" of the directory through the file system's listing: 0, or -1 at the
// first file that fails (no file at all is success).
int ParseDirectory(const char* directory);
// Parses one shader script: 0 / -1.
int ParseFile(const char* path);
// Builds one shader from a "SHADER" tag: its index, or -1.
int32_t ParseShader(const MarkupNode* node);
// Builds one shader from a "SHADER" tag outside the table (no name check): null after the
// message when it has no name or a pass cannot be read.
std::unique_ptr<Shader> BuildShader(const MarkupNode* node);
// Reads a shader script again while the demo runs. Each shader it defines replaces the one
// of its name in place, keeping its index and references (so materials and queued items
// stay valid); new names are added; shaders the file no longer defines stay. Nothing changes
// unless the whole file parses and the textures of the shaders in use load. 0 / -1.
int ReloadFile(const char* path);

// Index of the shader named name (compared upper-cased), or -1.
int32_t Find(const char* name);
Shader* FindByName(const char* name);
Shader* Get(int32_t index);
// Copies the name into a buffer of kMaxPath bytes: 0 / -1.
int GetName(int32_t index, char* name);
int32_t GetNullShader();

// A ready-to-draw shader of that name (made from the texture of that name when no script
// defines it), one reference more; -1 when a texture cannot be loaded.
int32_t Acquire(const char* name);
// A built-in shader keyed by the base name of name; an existing one of that name gains a
// reference whatever the kind.
int32_t Create(const char* name, ShaderKind kind, const char* texture, const char* secondTexture, D3DCOLOR color);
// One reference less; at zero the pass textures go. -1 for -1 or a free entry.
int Release(int32_t index);
// Tints and fades every pass through the texture factor. -1 for a bad index.
int SetColor(int32_t index, D3DCOLOR argb);

}  // namespace ShaderManager
