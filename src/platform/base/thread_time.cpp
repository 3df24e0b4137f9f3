/*
 * Reads the calling thread's own CPU clock and joins seconds and nanoseconds into one double.
 */
#include "platform/base/thread_time.h"

#include <time.h>

double ThreadProcessorSeconds() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0.0;
    constexpr double kNanoseconds = 1e9;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanoseconds;
}
