#pragma once
// The demo times `tessaly compare` draws: the ones given with --times, or a spread over the
// script with the start of each of its parts.

#include <vector>

// More frames than this make a comparison of hours; --times picks the ones that matter.
constexpr int kMaxCompareFrames = 200;
// The default spread: the first frame, then one every kCompareStep seconds; each part gets
// a frame this long after its SYNCTIME, when its effects are on screen.
constexpr float kFirstCompareTime = 0.5f;
constexpr float kCompareStep = 4.0f;
constexpr float kPartSettle = 0.5f;

// "T,T,..." in seconds (0 or more), sorted and without repeats: 0, or -1 when a time is not
// one or there are more than kMaxCompareFrames.
int ParseCompareTimes(const char* text, std::vector<float>* times);
// The times of a script whose SYNCTIMEs wait for these times, in order: the spread up to the
// last one (the end of the script) and each one plus kPartSettle; the step widens so that the
// spread keeps to kMaxCompareFrames.
std::vector<float> CompareTimesForSyncTimes(const std::vector<float>& syncTimes);
// The same for the script loaded now.
std::vector<float> DefaultCompareTimes();
