#pragma once
// A named piece of music for the script's music commands: the bytes of an MP3 stream or a
// tracker module, read whole into memory because the music player plays from memory.
// The script's LOADMP3 and LOADTRACK commands create their tunes when the script is parsed;
// the tunes live until the script is unloaded.

#include <cstdint>
#include <memory>
#include <string>

class Tune {
public:
    static constexpr uint32_t kKindStream = 1u << 0;  // loaded by LOADMP3
    static constexpr uint32_t kKindModule = 1u << 1;  // loaded by LOADTRACK

    // Replaces the data with the whole file: 0, or -1 (with a message when the file is
    // missing or cannot be read).
    int Load(const char* path);
    // Drops the data.
    void Free();

    uint32_t size = 0;
    Tune* next = nullptr;
    std::unique_ptr<uint8_t[]> data;
    std::unique_ptr<char[]> name;
    uint32_t kind = 0;
    // The file the data was read from ("" without data): a reload of the script that loads
    // the same file into a playing tune keeps the data instead of reading it again.
    std::string file;
};

namespace TuneList {

// The tune with exactly that name, or null.
Tune* Find(const char* name);
// A new tune with no data at the end of the list, or null when memory runs out.
Tune* Create(const char* name);
// The list's first tune; continue through Tune::next.
Tune* First();
// Deletes every tune and its data.
void DeleteAll();

}  // namespace TuneList
