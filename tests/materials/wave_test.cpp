// Waves at their edges.

#include <gtest/gtest.h>

#include "render/wave.h"

namespace {

// The braces of a Wave hold type, base, amplitude, frequency and offset, in that order. In the
// "frequency" row, t 0.0625 * 4 + offset 0 gives phase 0.25.
struct WaveCase {
    const char* what;
    Wave wave;
    float t;
    float expected;
};

// The phase is the fraction of t * frequency + offset, brought into 0..1: -0.25 becomes 0.75, and
// 0.5 + 0.75 becomes 0.25. Triangle and sawtooth rise from the base by the amplitude, 1 up to 3
// here, while sine and square swing to both sides of it. A type outside the known ones gives 0,
// not its base of 5.
TEST(WaveTest, ValuesAtTheEdges) {
    const WaveCase cases[] = {
        {"constant", {WF_CONSTANT, 0.75f, 9.0f, 3.0f, 0.5f}, 12.3f, 0.75f},
        {"sine peak at t 0", {WF_SIN, 0.0f, 1.0f, 1.0f, 0.25f}, 0.0f, 1.0f},
        {"sine trough at t 0.5", {WF_SIN, 0.0f, 1.0f, 1.0f, 0.25f}, 0.5f, -1.0f},
        {"sine base", {WF_SIN, 2.0f, 1.0f, 1.0f, 0.0f}, 0.0f, 2.0f},
        {"triangle start", {WF_TRIANGLE, 1.0f, 2.0f, 1.0f, 0.0f}, 0.0f, 1.0f},
        {"triangle rising", {WF_TRIANGLE, 1.0f, 2.0f, 1.0f, 0.0f}, 0.25f, 2.0f},
        {"triangle top at phase 0.5", {WF_TRIANGLE, 1.0f, 2.0f, 1.0f, 0.0f}, 0.5f, 3.0f},
        {"triangle falling", {WF_TRIANGLE, 1.0f, 2.0f, 1.0f, 0.0f}, 0.75f, 2.0f},
        {"square high", {WF_SQUARE, 1.0f, 0.5f, 1.0f, 0.0f}, 0.25f, 1.5f},
        {"square high at 0.5", {WF_SQUARE, 1.0f, 0.5f, 1.0f, 0.0f}, 0.5f, 1.5f},
        {"square low", {WF_SQUARE, 1.0f, 0.5f, 1.0f, 0.0f}, 0.75f, 0.5f},
        {"sawtooth", {WF_SAWTOOTH, 1.0f, 2.0f, 1.0f, 0.0f}, 0.25f, 1.5f},
        {"sawtooth wraps", {WF_SAWTOOTH, 1.0f, 2.0f, 1.0f, 0.0f}, 1.0f, 1.0f},
        {"inverse sawtooth", {WF_INVSAWTOOTH, 1.0f, 2.0f, 1.0f, 0.0f}, 0.25f, 2.5f},
        {"inverse sawtooth at 0", {WF_INVSAWTOOTH, 1.0f, 2.0f, 1.0f, 0.0f}, 0.0f, 3.0f},
        {"negative time keeps the phase in 0..1", {WF_SAWTOOTH, 0.0f, 1.0f, 1.0f, 0.0f}, -0.25f, 0.75f},
        {"offset wraps past 1", {WF_SAWTOOTH, 0.0f, 1.0f, 1.0f, 0.75f}, 0.5f, 0.25f},
        {"frequency", {WF_SAWTOOTH, 0.0f, 1.0f, 4.0f, 0.0f}, 0.0625f, 0.25f},
        {"unknown type", {6, 5.0f, 1.0f, 1.0f, 0.0f}, 0.3f, 0.0f},
        {"negative type", {-1, 5.0f, 1.0f, 1.0f, 0.0f}, 0.3f, 0.0f},
    };
    for (const WaveCase& c : cases) {
        // The tolerance leaves room for float rounding, and the label names the row that failed.
        EXPECT_NEAR(EvaluateWave(c.wave, c.t), c.expected, 1e-5f) << c.what;
    }
}

TEST(WaveTest, ExactValuesWhereTheyMatter) {
    // The triangle's falling branch starts at its top exactly.
    EXPECT_EQ(EvaluateWave({WF_TRIANGLE, 0.0f, 1.0f, 1.0f, 0.0f}, 0.5f), 1.0f);
    // Offset 0.5 lands exactly on the square's edge, which still counts as its high half.
    EXPECT_EQ(EvaluateWave({WF_SQUARE, 0.0f, 1.0f, 1.0f, 0.5f}, 0.0f), 1.0f);
    EXPECT_EQ(EvaluateWave({WF_SIN, 0.0f, 1.0f, 1.0f, 0.25f}, 0.0f), 1.0f);
}

}  // namespace
