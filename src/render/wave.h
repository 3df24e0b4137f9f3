#pragma once
// A periodic value of a shader pass: texture-factor fades and scale pulses follow one of these.

#include <cstdint>

enum WaveType : int32_t {
    WF_CONSTANT = 0,
    WF_SIN = 1,
    WF_TRIANGLE = 2,
    WF_SQUARE = 3,
    WF_SAWTOOTH = 4,
    WF_INVSAWTOOTH = 5,
};

struct Wave {
    int32_t type = WF_CONSTANT;
    float base = 0.0f;
    float amplitude = 0.0f;
    float frequency = 0.0f;   // cycles per second
    float offset = 0.0f;      // phase, in cycles
};

// The wave's value at time t (seconds); 0 for an unknown type.
float EvaluateWave(const Wave& wave, float t);
