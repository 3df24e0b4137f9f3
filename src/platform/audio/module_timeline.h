#pragma once
// Answers where a tracker module is after playing for a while, without playing it: the time
// line's catch-up uses it to put the music where playing from the start would have it.

#include <cstddef>
#include <cstdint>
#include <memory>

struct openmpt_module;

class ModuleTimeline {
public:
    // Null when the bytes are not a module.
    static std::unique_ptr<ModuleTimeline> Create(const uint8_t* data, size_t size);
    ~ModuleTimeline();
    ModuleTimeline(const ModuleTimeline&) = delete;
    ModuleTimeline& operator=(const ModuleTimeline&) = delete;

    // Seconds from the start of the song to the start of that order and row.
    double SecondsAt(int32_t order, int32_t row);

    struct Place {
        int32_t order = 0;
        int32_t row = 0;
        bool ended = false;  // the song (played once) was over before then
    };
    // Where playing from (order, row) has got to after the seconds; a looping song starts
    // over at its end.
    Place After(int32_t order, int32_t row, double seconds, bool loop);

private:
    ModuleTimeline() = default;
    openmpt_module* module_ = nullptr;
};
