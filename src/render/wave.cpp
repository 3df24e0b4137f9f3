/*
 * Evaluates a periodic wave by reducing time and offset to a phase within one cycle, then shaping
 * that phase by the wave's type.
 */
#include "render/wave.h"

#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr float kHalfPeriod = 0.5f;
}  // namespace

float EvaluateWave(const Wave& wave, float t) {
    // Two fractional steps keep the phase in 0..1 for any time, negative ones included.
    const float x = wave.frequency * t;
    const float p = (x - std::floor(x)) + wave.offset;
    const float phase = p - std::floor(p);
    switch (wave.type) {
        case WF_CONSTANT:
            return wave.base;
        case WF_SIN:
            return wave.base + wave.amplitude * std::sin(static_cast<float>(phase * kTwoPi));
        case WF_TRIANGLE:
            // Rises from base to base + amplitude over the first half cycle, then falls back:
            // phases 0.25 and 0.75 both give base + 0.5 * amplitude.
            if (phase < kHalfPeriod) return wave.base + wave.amplitude * 2.0f * phase;
            return wave.base + wave.amplitude * (1.0f - 2.0f * (phase - kHalfPeriod));
        case WF_SQUARE:
            return phase <= kHalfPeriod ? wave.base + wave.amplitude : wave.base - wave.amplitude;
        case WF_SAWTOOTH:
            return wave.base + wave.amplitude * phase;
        case WF_INVSAWTOOTH:
            return wave.base + wave.amplitude * (1.0f - phase);
        default:
            return 0.0f;
    }
}
