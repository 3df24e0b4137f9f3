// The profiling hook: a registered timer brackets each effect's drawing, named by the effect,
// and nothing is called once it is unregistered.

#include "fx/section_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/active_list.h"
#include "fx/frame_passes.h"
#include "fx/runtime_state.h"
#include "platform/base/demo_time.h"
#include "recording_effect.h"

namespace {

using V = std::vector<std::string>;

// RecordSection is a free function, so it reaches the fixture's log through this pointer.
V* g_log = nullptr;

void RecordSection(SectionTiming::Kind kind, const char* name, bool begin) {
    const char* what = kind == SectionTiming::Kind::kEffect ? "effect" : "pass";
    g_log->push_back(std::string(begin ? "begin " : "end ") + what + " " + name);
}

class SectionTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ActiveList::Program().Clear();
        GetRuntimeState().appActive = true;
        GetRuntimeState().streamPlaying = false;
        SetTime(2.0f);
        a.layer = 1;
        b.layer = 1;
        // The timer writes into the same log as the effects, which is what shows its begin and end
        // entries on either side of a Render.
        g_log = &log;
    }
    void TearDown() override {
        // The timer is removed before g_log is cleared, because RecordSection uses the pointer
        // without a check.
        SectionTiming::SetTimer(nullptr);
        ActiveList::Program().Clear();
        g_log = nullptr;
    }

    EffectRegistry registry;
    V log;
    RecordingEffect a{"A", registry, &log}, b{"B", registry, &log};
};

TEST_F(SectionTimingTest, BracketsEachEffectsRenderByName) {
    // B is added before A, so the expected order can only come from the list and not from the
    // names.
    ActiveList::Program().Add(&b);
    ActiveList::Program().Add(&a);
    SectionTiming::SetTimer(RecordSection);
    LayerPass(1, 2);
    V drawn;
    for (const std::string& line : log) {
        // The log also holds the effects' pass and layer entries. Lower-case "effect" picks out
        // the timer's lines, since no call name or effect name here contains it.
        if (line.find("Render") != std::string::npos || line.find("effect") != std::string::npos) drawn.push_back(line);
    }
    EXPECT_EQ(drawn, (V{"begin effect B", "B.Render 2.00", "end effect B", "begin effect A", "A.Render 2.00",
                        "end effect A"}));
}

TEST_F(SectionTimingTest, NoTimerNoCalls) {
    ActiveList::Program().Add(&a);
    SectionTiming::SetTimer(RecordSection);
    // Registering a timer and then removing it tests the removal itself, not just a program that
    // never had a timer.
    SectionTiming::SetTimer(nullptr);
    LayerPass(1, 2);
    for (const std::string& line : log) EXPECT_EQ(line.find("effect"), std::string::npos) << line;
}

}  // namespace
