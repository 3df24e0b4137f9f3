#pragma once
// Where the running program's own file is, so that an installed program finds the data
// installed beside it wherever its prefix was unpacked.

#include <string>

// The absolute path of the running executable, symbolic links resolved. False when the host
// does not say.
bool GetExecutablePath(std::string* path);
