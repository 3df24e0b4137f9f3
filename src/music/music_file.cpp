#include "music/music_file.h"

#include "platform/base/error_box.h"

int ReadMusicFile(const char* path, WholeFile* file) {
    switch (ReadWholeFile(path, kMusicReadLimit, file)) {
        case WholeFileStatus::Read:
            if (file->size > 0) return 0;
            // One read of the whole size: an empty file is not read.
            ErrorBox("Error reading %s", path);
            return -1;
        case WholeFileStatus::Missing:
            ErrorBox("Error file not found %s", path);
            return -1;
        case WholeFileStatus::Unreadable:
            ErrorBox("Error reading %s", path);
            return -1;
        default:
            return -1;  // over the cap or out of memory, already said
    }
}
