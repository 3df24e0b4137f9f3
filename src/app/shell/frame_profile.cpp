#include "app/shell/frame_profile.h"

#include <chrono>
#include <cstring>

#include "platform/d3d/device_choice.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<SectionTotal> g_totals;
Clock::time_point g_sectionStart;
bool g_finishSections = true;

// Effects are few (tens), so a linear search by name beats a map; equal pointers match first.
SectionTotal& TotalFor(SectionTiming::Kind kind, const char* name) {
    for (SectionTotal& total : g_totals) {
        if (total.kind == kind && (total.name == name || strcmp(total.name, name) == 0)) return total;
    }
    g_totals.push_back({kind, name});
    return g_totals.back();
}

void Time(SectionTiming::Kind kind, const char* name, bool begin) {
    // The device may draw a section's work later: what came before is drawn before the section
    // starts, and the section's own before it ends.
    if (g_finishSections) FinishDeviceDrawing();
    const Clock::time_point now = Clock::now();
    if (begin) {
        g_sectionStart = now;
        return;
    }
    SectionTotal& total = TotalFor(kind, name);
    total.seconds += std::chrono::duration<double>(now - g_sectionStart).count();
    ++total.calls;
}

}  // namespace

namespace FrameProfile {

void Start(bool finishSections) {
    g_totals.clear();
    g_finishSections = finishSections;
    SectionTiming::SetTimer(Time);
}

void Stop() { SectionTiming::SetTimer(nullptr); }

const std::vector<SectionTotal>& Totals() { return g_totals; }

}  // namespace FrameProfile
