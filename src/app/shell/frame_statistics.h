#pragma once
// Summary figures of a run's frame times, as the bench command prints them.

#include <vector>

struct FrameTimeSummary {
    double median = 0.0;
    double percentile99 = 0.0;  // the nearest-rank 99th percentile: 99 % of frames took at most this
};

// Any unit; an empty list gives zeros. The list is taken by value because it is sorted.
FrameTimeSummary SummariseFrameTimes(std::vector<double> times);
