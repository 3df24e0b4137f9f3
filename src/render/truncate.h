#pragma once
// Colour channels to bytes, on top of the shared saturating truncation.

#include <cstdint>

#include "platform/base/truncate.h"

// A colour channel given as 0..1 to its byte, truncated: values beyond the range (and NaN) are
// clamped, where the bare byte would carry into the neighbouring channel of a packed colour.
inline uint32_t UnitToByte(float value) {
    const int32_t level = TruncateToInt32(value * 255.0f);
    return static_cast<uint32_t>(level < 0 ? 0 : level > 255 ? 255 : level);
}
