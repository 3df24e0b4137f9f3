#pragma once
// Where a benchmark run's frames spend their time: registers a section timer into the effect
// layer and adds up the wall-clock time of every effect and post-processing pass by name.

#include <cstdint>
#include <vector>

#include "fx/section_timing.h"

struct SectionTotal {
    SectionTiming::Kind kind;
    const char* name;  // static text from the effect layer
    double seconds = 0.0;
    uint64_t calls = 0;
};

namespace FrameProfile {

// Clears the totals and registers the timer. With finishSections the device draws everything
// it was given at each section's start and end, so that a section's time holds its own drawing
// (a device may draw later, overlapping the next section, as it does while playing).
void Start(bool finishSections);
// Unregisters the timer; the totals stay.
void Stop();
// The totals in the order the sections first ran.
const std::vector<SectionTotal>& Totals();

}  // namespace FrameProfile
