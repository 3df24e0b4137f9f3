#pragma once
// Reading a whole music file (an MP3 stream or a tracker module) under the music cap, with the
// messages a missing, empty or unreadable one shows.

#include "files/whole_file.h"

// 0 with the bytes in file, or -1 after its message (over the cap and out of memory are said
// by the reader itself).
int ReadMusicFile(const char* path, WholeFile* file);
