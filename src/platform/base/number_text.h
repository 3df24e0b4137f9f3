#pragma once
// Numbers written in script, command and markup texts. Like the C library's atoi and atof: leading
// white space is skipped, conversion stops at the first character that does not fit, and a
// text that is not a number reads as 0. Out-of-range integers are clamped (or, for unsigned
// values, kept to their low 32 bits as scanf's %u does) instead of being undefined.

#include <cstdint>

int32_t TextToInt(const char* text);
uint32_t TextToUnsigned(const char* text, const char** end);
float TextToFloat(const char* text);
