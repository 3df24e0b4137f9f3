/*
 * Computes the strengths of a filter's timed effects from the frame time. Lens, blur, motion blur
 * and crossfade follow the linear share from Progress, while noise and underwater follow Sigmoid.
 * Apart from Sigmoid and CrossfadeGrade the curves can clear an on flag in the filter, so a call
 * is not a mere query.
 */
#include "fx/post_curves.h"

#include <cmath>

#include "fx/filter_effect.h"

namespace {
constexpr float kLog2E = 1.44269504f;
constexpr float kSigmoidSlope = 3.0f;
constexpr float kSigmoidDelay = 0.15f;

// The share of a fade that has passed, and whether the fade is still running.
bool Progress(float time, float start, float duration, float* p) {
    // Start 10, duration 4 and time 11 give 0.25. From the start on, a duration of 0 counts as
    // finished and is never divided by.
    if (time < start + duration) {
        *p = (time - start) / duration;
        return true;
    }
    *p = 1.0f;
    return false;
}
}  // namespace

namespace PostCurves {

float Sigmoid(float x) { return 1.0f / (1.0f + std::exp2(-x * kLog2E)); }

float NoiseStrength(FilterEffect& f, float time) {
    float q = 1.0f;
    if (time < f.noiseStart + f.noiseDuration && f.noiseDuration != 0.0f) {
        // The curve passes 0.5 at 0.15 after the start. At the start q is about 0.39, so noise
        // sets in at about 0.61 of its amount.
        q = Sigmoid(kSigmoidSlope * (time - f.noiseStart - kSigmoidDelay));
    } else {
        f.noiseOn = false;
    }
    return (1.0f - q) * f.noiseAmount;
}

float UnderwaterStrength(FilterEffect& f, float time) {
    float q;
    if (time < f.underwaterStart + f.underwaterDuration && f.underwaterDuration != 0.0f) {
        q = Sigmoid(kSigmoidSlope * (time - f.underwaterStart - kSigmoidDelay));
        if (!f.underwaterFadeIn) q = 1.0f - q;
    } else {
        q = f.underwaterFadeIn ? 1.0f : 0.0f;
        // Duration 0 means a steady state, so the effect stays on.
        if (f.underwaterDuration != 0.0f) f.underwaterOn = false;
    }
    return f.underwaterAmplitude * q;
}

float LensStrength(FilterEffect& f, float time) {
    float p;
    if (!Progress(time, f.lensStart, f.lensDuration, &p)) f.lensOn = false;
    if (f.lensFadeIn) return (1.0f - p) * f.lensStrength * std::sin(p * f.lensFrequency);
    return p * f.lensStrength * std::cos(p * f.lensFrequency);
}

float BlurAmount(FilterEffect& f, float time) {
    float p;
    if (!Progress(time, f.blurStart, f.blurDuration, &p)) f.blurOn = false;
    return f.blurFadeIn ? 1.0f - p * f.blurStrength : p * f.blurStrength;
}

float MotionBlurWeight(FilterEffect& f, float time) {
    float e;
    // A finished fade-in stays on because its final weight, motionBlurFactor, must go on being
    // applied; the fade-out ends at weight 1 and can be switched off.
    if (!Progress(time, f.motionBlurStart, f.motionBlurDuration, &e) && !f.motionBlurFadeIn) f.motionBlurOn = false;
    if (f.motionBlurFadeIn) return 1.0f + e * (f.motionBlurFactor - 1.0f);
    return f.motionBlurFactor + e * (1.0f - f.motionBlurFactor);
}

float CrossfadeGrade(const FilterEffect& f, float time) {
    float e;
    Progress(time, f.crossfadeStart, f.crossfadeDuration, &e);
    return f.crossfadeStartGrade + e * (f.crossfadeEndGrade - f.crossfadeStartGrade);
}

}  // namespace PostCurves
