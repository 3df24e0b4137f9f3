#pragma once
// Live reloading while the demo plays: the files an author changes (the script, shader
// scripts, textures, pictures, scene texts, the texts file) are read again without restarting
// the program or its music. With --watch the demo directory is watched and each saved file is
// taken in before the next frame; the R key reads every loose file of the demo again. A file
// that no longer loads reports once (on stderr and on the screen) and its previous version
// stays in use. Files inside the package are not watched.

#include <string>
#include <vector>

namespace LiveReload {

// The virtual-key code of the key that reloads everything.
constexpr unsigned kReloadKey = 'R';

// Starts after the demo started (the current directory is the demo's): keeps the script as
// it is now to fall back on, and with watch starts watching the directory. 0, or -1 when the
// watch cannot start (the demo plays on; R still works).
int Begin(bool watch);
// Stops watching and forgets the kept script.
void End();

// Between frames: takes in what the watch saw and, when R was pressed, every loose file.
// now is the demo time the script is caught up to when it changed.
void Step(float now);

// Reads the changed files again (paths below the demo directory, '/' separators) in the order
// that keeps references valid: shaders, textures and pictures, the texts file, scenes, and the
// script last. Returns how many files failed to load.
int Apply(const std::vector<std::string>& changed, float now);
// Every loose file under data/ as changed.
int ApplyEverything(float now);

// The first message of a file whose last reload failed; "" once every such file loaded again.
const std::string& Message();

}  // namespace LiveReload
