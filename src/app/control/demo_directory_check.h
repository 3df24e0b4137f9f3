#pragma once
// A directory given as a demo that holds neither a script nor a package is most likely a typo
// or the wrong folder: say so before the start-up messages that only make sense inside a demo.

// Warns on stderr, as "tessaly[ COMMAND]: DIR has no data/script.txt ...", when the current
// directory (the demo's, just entered) has no data/script.txt in any case and no data.dat.
// True when it looks like a demo.
bool CheckDemoDirectory(const char* shownName, const char* commandName);

