#include "app/shell/frame_statistics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSlowShare = 0.99;
}  // namespace

FrameTimeSummary SummariseFrameTimes(std::vector<double> times) {
    FrameTimeSummary summary;
    const size_t n = times.size();
    if (n == 0) return summary;
    std::sort(times.begin(), times.end());
    summary.median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
    // Nearest rank: the smallest time that at least 99 % of the frames do not exceed.
    const auto rank = static_cast<size_t>(std::ceil(kSlowShare * static_cast<double>(n)));
    summary.percentile99 = times[std::max<size_t>(rank, 1) - 1];
    return summary;
}
