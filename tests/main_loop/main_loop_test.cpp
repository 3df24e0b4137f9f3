#include <gtest/gtest.h>

#include <string>

#include "platform/window/main_loop.h"

namespace {

// What the loop did, in order: 's' for a step, 'e' for the end.
std::string g_calls;
int g_stepsLeft = 0;

int Step() {
    g_calls += 's';
    return --g_stepsLeft > 0 ? 1 : 0;
}

void End() { g_calls += 'e'; }

struct LoopCase {
    const char* name;
    int steps;             // the step returns 0 on this call
    const char* expected;  // the calls, in order
};

class MainLoopRun : public testing::TestWithParam<LoopCase> {};

TEST_P(MainLoopRun, StepsUntilZeroThenEndsOnceBeforeReturning) {
    g_calls.clear();
    g_stepsLeft = GetParam().steps;
    MainLoop::Run(Step, End);
    EXPECT_EQ(g_calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainLoopRun,
                         testing::Values(LoopCase{"FirstStepEndsIt", 1, "se"},
                                         LoopCase{"ThirdStepEndsIt", 3, "ssse"}),
                         [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

}  // namespace
