#pragma once
// The clocks of the player: a high-resolution counter for the demo time, a millisecond tick
// for the frame rate, and sleeping.

#include <cstdint>

namespace Clock {

// Ticks of the high-resolution counter since the program started, and how many make a second.
int64_t Counter();
int64_t Frequency();

// Milliseconds since an arbitrary fixed point; wraps like a 32-bit tick count.
uint32_t Milliseconds();

void Sleep(uint32_t milliseconds);

}  // namespace Clock
