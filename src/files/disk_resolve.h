#pragma once
// Case-insensitive lookup of a path on a case-sensitive disk: demo content is often made
// on systems that ignore letter case, so "data/script.txt" must find "Data/Script.TXT".

// Writes into resolved (kMaxPath bytes) the existing disk path that equals path ignoring
// ASCII letter case, one component at a time; an exact match of a component is preferred.
// With lastMayBeMissing, the last component is kept as written when no variant exists (a
// file about to be created). Returns 0, or -1 when some component has no match.
int ResolveDiskPath(const char* path, bool lastMayBeMissing, char* resolved);
