#include "platform/window/clock.h"

#include <chrono>
#include <thread>

namespace {
using SteadyClock = std::chrono::steady_clock;
// Counting from the program's start keeps the seconds small enough for a 32-bit float.
const SteadyClock::time_point g_origin = SteadyClock::now();
}  // namespace

int64_t Clock::Counter() { return (SteadyClock::now() - g_origin).count(); }

int64_t Clock::Frequency() {
    return static_cast<int64_t>(SteadyClock::period::den / SteadyClock::period::num);
}

uint32_t Clock::Milliseconds() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        SteadyClock::now().time_since_epoch());
    return static_cast<uint32_t>(since.count());
}

void Clock::Sleep(uint32_t milliseconds) {
#ifdef __EMSCRIPTEN__
    // The browser paces the frames; a wait on the page's one thread would only stall it.
    (void)milliseconds;
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
#endif
}
