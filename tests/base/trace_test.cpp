/*
 * Checks that Trace formats like printf and passes the text to the installed sink, or drops it
 * when the sink is null. The sink is global, so each test resets it to null before finishing.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/trace.h"

namespace {

std::string g_traced;
void CaptureTrace(const char* text) { g_traced += text; }

TEST(Trace, DiscardsUntilASinkIsInstalled) {
    g_traced.clear();
    SetTraceSink(nullptr);
    Trace("FXSTART %s\n", "ESCENA_00");
    EXPECT_EQ(g_traced, "");
    SetTraceSink(CaptureTrace);
    Trace("FXSTART %s\n", "ESCENA_00");
    Trace("WAIT %f End\n", 2.0);
    SetTraceSink(nullptr);
    EXPECT_EQ(g_traced, "FXSTART ESCENA_00\nWAIT 2.000000 End\n");
}

TEST(Trace, StderrSinkWritesTheTextUnchanged) {
    SetTraceSink(StderrTraceSink);
    testing::internal::CaptureStderr();
    Trace("DemoControl::RunToTime(%f)\n", -1.0);
    SetTraceSink(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DemoControl::RunToTime(-1.000000)\n");
}

}  // namespace
