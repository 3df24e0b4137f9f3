// The frame-time figures the bench command prints.

#include "app/shell/frame_statistics.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Runs SummariseFrameTimes over lists whose median and nearest-rank 99th percentile can be worked
// out by hand. Each Case carries its input and expected figures through one parameterised test.
// This helper supplies the rising lists 1 to n, in which the value at rank r is r itself, so an
// expected percentile can be read as a rank.
std::vector<double> OneTo(int n) {
    std::vector<double> times(static_cast<size_t>(n));
    std::iota(times.begin(), times.end(), 1.0);
    return times;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Case {
    const char* name;
    std::vector<double> times;
    double median;
    double percentile99;
};

class FrameStatisticsTest : public testing::TestWithParam<Case> {};

TEST_P(FrameStatisticsTest, MedianAndNearestRank99thPercentile) {
    const Case& c = GetParam();
    const FrameTimeSummary summary = SummariseFrameTimes(c.times);
    EXPECT_DOUBLE_EQ(summary.median, c.median);
    EXPECT_DOUBLE_EQ(summary.percentile99, c.percentile99);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStatisticsTest,
    testing::Values(Case{"Empty", {}, 0.0, 0.0}, Case{"One", {4.0}, 4.0, 4.0},
                    Case{"OddUnsorted", {9.0, 1.0, 5.0}, 5.0, 9.0},
                    Case{"EvenTakesTheMeanOfTheMiddleTwo", {8.0, 2.0, 4.0, 6.0}, 5.0, 8.0},
                    // 99 of 100 frames took at most 99.
                    Case{"Hundred", OneTo(100), 50.5, 99.0},
                    // Rank ceil(0.99 * 200) = 198.
                    Case{"TwoHundred", OneTo(200), 100.5, 198.0},
                    // Fewer than 100 frames: the slowest one.
                    Case{"TenGivesTheSlowest", OneTo(10), 5.5, 10.0},
                    Case{"OneSpikeAmongHundredsOnlyMovesTheTop", [] {
                             // Rank ceil(0.99 * 300) = 297, while the one spike sorts to rank 300,
                             // so both figures stay at 2.
                             std::vector<double> times(300, 2.0);
                             times[17] = 50.0;
                             return times;
                         }(),
                         2.0, 2.0}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
