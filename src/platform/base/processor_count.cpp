#include "platform/base/processor_count.h"

#include <sched.h>

#include <thread>

namespace {

// Affinity masks of machines beyond this many processors are read in one larger set.
constexpr int kMaxAffinityProcessors = 4096;

}  // namespace

int UsableProcessorCount() {
    cpu_set_t* set = CPU_ALLOC(kMaxAffinityProcessors);
    if (set) {
        const size_t bytes = CPU_ALLOC_SIZE(kMaxAffinityProcessors);
        CPU_ZERO_S(bytes, set);
        const int usable = sched_getaffinity(0, bytes, set) == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (usable > 0) return usable;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}
