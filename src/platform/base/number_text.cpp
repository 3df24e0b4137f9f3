/*
 * Wraps the C library's decimal conversions, adding null checks and range handling.
 */
#include "platform/base/number_text.h"

#include <climits>
#include <cstdlib>

int32_t TextToInt(const char* text) {
    if (!text) return 0;
    const long value = strtol(text, nullptr, 10);
    // "3000000000" fits a 64-bit long and is clamped here to 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t TextToUnsigned(const char* text, const char** end) {
    char* stop = nullptr;
    const unsigned long value = strtoul(text, &stop, 10);
    // When no digits were found, this is text itself.
    if (end) *end = stop;
    // The low 32 bits, as scanf's %u stores them ("-1" reads as 0xFFFFFFFF).
    return static_cast<uint32_t>(value);
}

float TextToFloat(const char* text) {
    if (!text) return 0.0f;
    return strtof(text, nullptr);
}
