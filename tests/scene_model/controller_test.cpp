// Controllers: where each kind stands at a time, how it wraps, and what short ones give.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/controllers.h"

namespace {

// Sample i sits at x = 10 i with a rotation that differs per sample (about z, neighbours agree
// in sign).
PosRotController ThreeSamples() {
    PosRotController c;
    c.frameRate = 30.0f;
    for (int i = 0; i < 3; ++i) {
        PosRot s;
        s.position = {10.0f * i, 1.0f, -2.0f};
        s.rotation = Quaternion::FromAxisAngle(0.5f * i, {0.0f, 0.0f, 1.0f});
        c.samples.push_back(s);
    }
    return c;
}

struct PosRotCase {
    const char* name;
    float time;
    float startTime;
    float expectX;
};

class PosRotWrap : public ::testing::TestWithParam<PosRotCase> {};

TEST_P(PosRotWrap, PositionFollowsWrappedSamples) {
    const PosRotCase& c = GetParam();
    const PosRot p = ThreeSamples().Evaluate(c.time, c.startTime);
    EXPECT_NEAR(p.position.x, c.expectX, 1e-3f);
    EXPECT_FLOAT_EQ(p.position.y, 1.0f);
    EXPECT_FLOAT_EQ(p.position.z, -2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Controller, PosRotWrap,
    ::testing::Values(PosRotCase{"AtStart", 0.0f, 0.0f, 0.0f},
                      PosRotCase{"HalfwayBetweenOneAndTwo", 0.05f, 0.0f, 15.0f},
                      // k = 3: the period is two intervals, so sample 1 again.
                      PosRotCase{"WrapsAfterTwoIntervals", 0.1f, 0.0f, 10.0f},
                      // The last sample only closes the interval: k = 2 stands on sample 0.
                      PosRotCase{"LastSampleIsNotHeld", 2.0f / 30.0f, 0.0f, 0.0f},
                      PosRotCase{"StartTimeShifts", 10.05f, 10.0f, 15.0f},
                      // f = -0.5: k = -1 wraps to interval 1, halfway.
                      PosRotCase{"BeforeStartFlooredModulo", -0.5f / 30.0f, 0.0f, 15.0f},
                      PosRotCase{"FarBeforeStart", -1000.5f / 30.0f, 0.0f, 15.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Controller, PosRotRotationIsSlerpOfNeighbours) {
    const PosRotController c = ThreeSamples();
    const PosRot p = c.Evaluate(0.05f, 0.0f);
    const Quaternion expect = Quaternion::Slerp(c.samples[1].rotation, c.samples[2].rotation, 0.5f);
    EXPECT_NEAR(p.rotation.w, expect.w, 1e-6f);
    EXPECT_NEAR(p.rotation.z, expect.z, 1e-6f);
    // Halfway between 0.5 and 1.0 radians about z.
    EXPECT_NEAR(p.rotation.w, std::cos(0.375f), 1e-4f);
}

TEST(Controller, ShortPosRotControllers) {
    PosRotController none;
    none.frameRate = 30.0f;
    const PosRot identity = none.Evaluate(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(identity.rotation.w, 1.0f);
    EXPECT_FALSE(none.HasSamples());

    PosRotController one;
    one.frameRate = 30.0f;
    one.samples.push_back({{4.0f, 5.0f, 6.0f}, {0.0f, 1.0f, 0.0f, 0.0f}});
    for (float t : {-3.0f, 0.0f, 0.02f, 100.0f}) {
        const PosRot p = one.Evaluate(t, 0.0f);
        EXPECT_FLOAT_EQ(p.position.x, 4.0f) << t;
        EXPECT_FLOAT_EQ(p.rotation.x, 1.0f) << t;
    }
}

TEST(Controller, NonFiniteTimesStandAtTheStart) {
    PosRotController c = ThreeSamples();
    const float inf = std::numeric_limits<float>::infinity();
    for (float t : {inf, -inf, std::nanf("")}) EXPECT_FLOAT_EQ(c.Evaluate(t, 0.0f).position.x, 0.0f);
    c.frameRate = std::nanf("");
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f, 0.0f).position.x, 0.0f);
    // Times so large that float frames are whole numbers still land on a sample.
    c.frameRate = 30.0f;
    const float x = c.Evaluate(3.0e9f, 0.0f).position.x;
    EXPECT_TRUE(x == 0.0f || x == 10.0f) << x;
}

struct FloatCase {
    const char* name;
    float time;
    float expect;
};

class FloatWrap : public ::testing::TestWithParam<FloatCase> {};

// Samples 100, 200, 400 at 30 per second.
TEST_P(FloatWrap, BlendsWithWrapToFirst) {
    FloatController c;
    c.frameRate = 30;
    c.samples = {100.0f, 200.0f, 400.0f};
    EXPECT_NEAR(c.Evaluate(GetParam().time, 0.0f), GetParam().expect, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Controller, FloatWrap,
    ::testing::Values(FloatCase{"FirstSample", 0.0f, 100.0f}, FloatCase{"HalfwayZeroOne", 0.5f / 30.0f, 150.0f},
                      // f = 2.7: 30 % of sample 2 and 70 % of sample 0.
                      FloatCase{"LastBlendsIntoFirst", 0.09f, 0.3f * 400.0f + 0.7f * 100.0f},
                      FloatCase{"PeriodIsAllSamples", 3.0f / 30.0f, 100.0f},
                      FloatCase{"BeforeStart", -0.5f / 30.0f, 250.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Controller, ShortFloatControllers) {
    FloatController none;
    none.frameRate = 30;
    EXPECT_FLOAT_EQ(none.Evaluate(1.0f, 0.0f), 0.0f);
    FloatController one;
    one.frameRate = 30;
    one.samples = {60.0f};
    EXPECT_FLOAT_EQ(one.Evaluate(0.37f, 0.0f), 60.0f);
    one.frameRate = 0;
    EXPECT_FLOAT_EQ(one.Evaluate(0.37f, 0.0f), 60.0f);
}

}  // namespace
