#pragma once
// Float to integer truncation toward zero that stays defined for any value: values beyond the
// 32-bit range saturate and NaN gives 0, where a plain cast would be undefined.

#include <cstdint>

inline int32_t TruncateToInt32(float value) {
    if (value != value) return 0;
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483647.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}
