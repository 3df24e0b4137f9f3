#pragma once
// Keyframe controllers: evenly spaced samples played at a frame rate from a start time. The two
// kinds wrap differently: a position-rotation controller repeats every (n - 1) samples (its last
// sample only closes the last interval), a float controller every n samples and blends from its
// last sample back to its first.

#include <cstdint>
#include <vector>

#include "scene/scene_math.h"

struct PosRotController {
    std::vector<PosRot> samples;
    float frameRate = 0.0f;  // samples per second

    uint32_t SampleCount() const { return static_cast<uint32_t>(samples.size()); }
    // False for a controller without samples, which the owner treats as absent.
    bool HasSamples() const { return !samples.empty(); }
    // The pose at time for an object started at startTime. A single sample is held; times before
    // the start wrap backwards. Without samples: the identity pose.
    PosRot Evaluate(float time, float startTime) const;
};

struct FloatController {
    std::vector<float> samples;
    int32_t frameRate = 0;  // samples per second

    uint32_t SampleCount() const { return static_cast<uint32_t>(samples.size()); }
    bool HasSamples() const { return !samples.empty(); }
    // The value at time for an object started at startTime; 0 without samples.
    float Evaluate(float time, float startTime) const;
};

// Where a controller stands: the sample k = floor(f) wrapped into [0, period) with a floored
// modulo, and the fraction s = f - k. A frame position that is not finite stands at the start.
struct ControllerStep {
    uint32_t index = 0;
    float fraction = 0.0f;
};
ControllerStep StepAt(float frame, uint32_t period);
