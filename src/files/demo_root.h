#pragma once
// The demo directory as the one place the file system reaches on the disk. A demo is often
// downloaded from someone else: no name of its script and no link among its files may lead
// to the rest of the disk, be it through '..', an absolute name or a symbolic link.

#include <string>

enum class DiskPlace { Missing, Inside, Outside };

// The directory every read must resolve inside; null or "" is the current directory, looked
// up again at each check (the default, restored by FileSystem::Init). Links on the way to the
// root itself are fine: the root is where they lead.
void SetDemoRoot(const char* directory);

// Where an existing disk entry really lies, with every '.', '..' and link resolved. Inside
// writes that resolved absolute path into real.
DiskPlace LocateInDemo(const char* path, std::string* real);

// Whether path can be created, written or removed in place without going through a link or
// out of the current directory: relative, with no '.' or '..' component, every folder on the
// way a real folder and the entry itself no link. 0, or -1 with the reason in why.
int CheckWritableInDemo(const char* path, const char** why);
