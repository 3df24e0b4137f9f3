#pragma once
// How the scene cache squeezes geometry: positions and texture coordinates to 16 bits across the
// element's bounds, normal components to 8 bits. Writer and reader use these same functions so
// they cannot drift apart.

#include <cmath>
#include <cstdint>

// Start values of the running bounds. The maximum starts at the smallest positive normal float,
// not the lowest float, so a maximum is never below it; files keep that, and so do we.
constexpr float kBoundsMinStart = 3.4028235e38f;
constexpr float kBoundsMaxStart = 1.1754944e-38f;

constexpr float kQuantMax16 = 65535.0f;
constexpr float kNormalScale8 = 127.5f;
// Widest range whose products with 65535 still fit a float; wider ones are worked in double.
constexpr float kSingleRangeLimit = 3.4028235e38f / 65536.0f;

inline bool IsSingleRange(float range) { return std::fabs(range) <= kSingleRangeLimit; }

// Grows [min, max] by a value; values that are not finite are left out, so one bad coordinate
// cannot spoil the range of all the others.
inline void GrowBounds(float value, float* min, float* max) {
    if (!std::isfinite(value)) return;
    if (value < *min) *min = value;
    if (value > *max) *max = value;
}

inline uint16_t SaturateU16(float q) {
    if (!(q > 0.0f)) return 0;  // negative, zero or not a number
    if (q >= kQuantMax16) return 65535;
    return static_cast<uint16_t>(q);
}

// trunc((value - min) * 65535 / (max - min)) in single precision; 0 for an empty range.
inline uint16_t Quantize16(float value, float min, float max) {
    const float range = max - min;
    if (range == 0.0f) return 0;
    if (!IsSingleRange(range)) {
        return SaturateU16(static_cast<float>((static_cast<double>(value) - min) * 65535.0 /
                                              (static_cast<double>(max) - min)));
    }
    return SaturateU16((value - min) * kQuantMax16 / range);
}

// trunc((n + 1) * 127.5), held to the byte.
inline uint8_t QuantizeNormal8(float n) {
    const float q = (n + 1.0f) * kNormalScale8;
    if (!(q > 0.0f)) return 0;
    if (q >= 255.0f) return 255;
    return static_cast<uint8_t>(q);
}

// q * (max - min) * (1 / 65535) + min.
inline float DecodePosition16(uint16_t q, float min, float max) {
    const float range = max - min;
    if (!IsSingleRange(range)) {
        return static_cast<float>(q * (static_cast<double>(max) - min) / 65535.0 + min);
    }
    return static_cast<float>(q) * range * (1.0f / kQuantMax16) + min;
}

// min + (max - min) * q * (1 / 65535).
inline float DecodeUv16(uint16_t q, float min, float max) {
    const float range = max - min;
    if (!IsSingleRange(range)) {
        return static_cast<float>(min + (static_cast<double>(max) - min) * q / 65535.0);
    }
    return min + range * static_cast<float>(q) * (1.0f / kQuantMax16);
}

// c * (2 / 255) - 1; never 0 for a whole byte, so the vector always has a length.
inline float DecodeNormal8(uint8_t c) { return static_cast<float>(c) * (2.0f / 255.0f) - 1.0f; }
