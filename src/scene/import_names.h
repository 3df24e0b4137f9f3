#pragma once
// Names the model import writes: material and texture names that survive the engine's
// base-name rule, unique ones, and mesh and camera names the markup can quote.

#include <set>
#include <string>

namespace SceneImport {

// Longest material or mesh name the import writes (shader names hold 127 characters).
inline constexpr size_t kMaxName = 100;

// Letters, digits and '_' only, upper case: a name that survives the engine's base-name rule
// (no '.', '/' or '\') and its upper-casing unchanged.
std::string BaseName(const std::string& text);
// `base`, or base_2, base_3... when taken.
std::string Unique(const std::string& base, std::set<std::string>* taken);
// A mesh or camera name for the text: quotable, never starting with the '*' that hides a mesh.
std::string ObjectName(const std::string& name, const std::string& fallback);
// The file name part of a texture path, without its extension.
std::string PathStem(const std::string& path);

}  // namespace SceneImport
