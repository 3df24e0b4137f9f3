#pragma once
// Which loaded picture a changed file stands for. Pictures are loaded by a name without its
// extension ("data/textures/WALL" finds wall.tga, wall.jpg or the pair wall@rgb.jpg and
// wall@alpha.jpg), in any letter case.

// True when the changed file (a path below the demo directory) is one that loading `loadName`
// reads or may read.
bool ChangeAffectsPicture(const char* loadName, const char* changedPath);
