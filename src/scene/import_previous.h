#pragma once
// What an earlier import into the same scene left in the demo: the texture files its scene text
// names. Those files are the scene's own, so a new import may replace them; any other file of
// the same texture name belongs to someone else.

#include <set>
#include <string>

namespace SceneImport {

// The file names (without folder, lower case) of every TEXTURE's FILE in a scene text; none
// when the text does not parse.
std::set<std::string> TextureFilesOfSceneText(const std::string& text);

// The texture name a file of data/textures/ answers to as the engine finds textures: its name
// without the extension, and without the "@rgb" or "@alpha" of a pair, in lower case.
std::string TextureNameOfFile(const std::string& fileName);

}  // namespace SceneImport
