#include "platform/window/clock.h"

#include <chrono>
#include <thread>

namespace {
using SteadyClock = std::chrono::steady_clock;
}

int64_t Clock::Counter() { return SteadyClock::now().time_since_epoch().count(); }

int64_t Clock::Frequency() {
    return static_cast<int64_t>(SteadyClock::period::den / SteadyClock::period::num);
}

uint32_t Clock::Milliseconds() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        SteadyClock::now().time_since_epoch());
    return static_cast<uint32_t>(since.count());
}

void Clock::Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
