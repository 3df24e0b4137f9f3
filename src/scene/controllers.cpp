/*
 * Turns a time into a blended sample. Both Evaluate methods scale the time since the start by the
 * frame rate and pass it to StepAt, which gives the wrapped index and the blend fraction; they
 * differ in the period they pass and in how they pick the second sample.
 */
#include "scene/controllers.h"

#include <cmath>

ControllerStep StepAt(float frame, uint32_t period) {
    ControllerStep step;
    if (period == 0 || !std::isfinite(frame)) return step;
    const float k = std::floor(frame);
    step.fraction = frame - k;
    // k is a whole number held exactly by a double, so the remainder is exact for any k.
    double wrapped = std::fmod(static_cast<double>(k), static_cast<double>(period));
    // fmod keeps the sign of its first argument: frame -0.25 with period 4 has k = -1 and fraction
    // 0.75, and the remainder -1 becomes index 3.
    if (wrapped < 0.0) wrapped += period;
    step.index = static_cast<uint32_t>(wrapped);
    if (step.index >= period) step.index = 0;
    return step;
}

PosRot PosRotController::Evaluate(float time, float startTime) const {
    const uint32_t n = SampleCount();
    if (n == 0) return {};
    if (n == 1) return samples[0];
    // A period of n - 1 keeps the index at n - 2 or below, so index + 1 is still a sample.
    const ControllerStep step = StepAt((time - startTime) * frameRate, n - 1);
    const PosRot& a = samples[step.index];
    const PosRot& b = samples[step.index + 1];
    const float s = step.fraction;
    PosRot out;
    out.position = {a.position.x + s * (b.position.x - a.position.x), a.position.y + s * (b.position.y - a.position.y),
                    a.position.z + s * (b.position.z - a.position.z)};
    out.rotation = Quaternion::Slerp(a.rotation, b.rotation, s);
    return out;
}

float FloatController::Evaluate(float time, float startTime) const {
    const uint32_t n = SampleCount();
    if (n == 0) return 0.0f;
    const ControllerStep step = StepAt((time - startTime) * static_cast<float>(frameRate), n);
    // The last sample blends towards sample 0; a single sample blends with itself.
    const uint32_t j = (step.index + 1) % n;
    const float s = step.fraction;
    return (1.0f - s) * samples[step.index] + s * samples[j];
}
