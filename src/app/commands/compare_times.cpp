/*
 * Builds sorted lists of demo times in seconds, either from text the caller passes or from the
 * wait times of the loaded script. The default list merges two sources: an even spread from
 * kFirstCompareTime, and a moment shortly after the parts begin. Both sources share one budget of
 * kMaxCompareFrames, with the parts served first and the spread taking what is left.
 */
#include "app/commands/compare_times.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/commands/offline_run.h"
#include "script/script_runtime.h"

namespace {

void SortWithoutRepeats(std::vector<float>* times) {
    std::sort(times->begin(), times->end());
    times->erase(std::unique(times->begin(), times->end()), times->end());
}

}  // namespace

// On failure the list keeps the items parsed so far, so use it after a 0 result only.
int ParseCompareTimes(const char* text, std::vector<float>* times) {
    times->clear();
    const std::string all(text);
    size_t at = 0;
    for (;;) {
        const size_t comma = all.find(',', at);
        const std::string item = all.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        errno = 0;
        const double value = strtod(item.c_str(), &end);
        // An empty item fails too, so "1,,2" and "1," are both refused.
        if (item.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0.0) return -1;
        // The limit counts items before repeats are dropped.
        if (times->size() >= static_cast<size_t>(kMaxCompareFrames)) return -1;
        times->push_back(static_cast<float>(value));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    SortWithoutRepeats(times);
    return 0;
}

std::vector<float> CompareTimesForSyncTimes(const std::vector<float>& syncTimes) {
    double end = kFirstCompareTime;
    for (float t : syncTimes) end = std::max(end, static_cast<double>(t));
    // A script that waits for ever (SYNCTIME 1E30) is compared over the hour a run stops at.
    end = std::min(end, kOpenEndedRunEnd);
    std::vector<float> parts;
    for (float t : syncTimes) {
        // A part whose settled moment falls at or past the end gets no frame: for waits 10 and 20
        // the end is 20, so 10.5 stays and 20.5 does not.
        if (static_cast<double>(t) + kPartSettle < end) parts.push_back(t + kPartSettle);
    }
    SortWithoutRepeats(&parts);
    // Parts are sorted, so the earliest are kept; capping them at half leaves at least 100 spread
    // frames and a divisor above zero.
    if (parts.size() > static_cast<size_t>(kMaxCompareFrames) / 2) parts.resize(kMaxCompareFrames / 2);
    const int spreadFrames = kMaxCompareFrames - static_cast<int>(parts.size());
    const double span = end - kFirstCompareTime;
    // With one wait at 1000.5 the span is 1000 over 200 frames, so the step widens from 4 to 5.
    const double step = std::max(static_cast<double>(kCompareStep), span / spreadFrames);
    std::vector<float> times = parts;
    for (int n = 0; n < spreadFrames; ++n) {
        const double t = kFirstCompareTime + n * step;
        // The first frame is kept even when the end equals kFirstCompareTime, so an empty script
        // still yields one time.
        if (n > 0 && t >= end) break;
        times.push_back(static_cast<float>(t));
    }
    SortWithoutRepeats(&times);
    return times;
}

std::vector<float> DefaultCompareTimes() {
    std::vector<float> syncTimes;
    for (const ScriptCommandNode* node = ScriptRuntime::FirstCommand(); node; node = node->next) {
        if (node->command && node->command->opcode == kOpSyncTime) syncTimes.push_back(node->command->seconds);
    }
    return CompareTimesForSyncTimes(syncTimes);
}
