/*
 * Writes numbers and names as text, appending numbers to the caller's string through to_chars,
 * which ignores the locale.
 */
#include "scene/import_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace SceneImport {

void AppendFloat(std::string* out, float value) {
    if (!std::isfinite(value)) value = 0.0f;
    char text[64];
    // Fixed notation rules out exponents, and the digits read back to the same float. The space
    // held back leaves room for ".0", which turns 5 into "5.0".
    const auto done = std::to_chars(text, text + sizeof text - 3, value, std::chars_format::fixed);
    char* end = done.ptr;
    if (!memchr(text, '.', static_cast<size_t>(end - text))) {
        *end++ = '.';
        *end++ = '0';
    }
    out->append(text, end);
}

void AppendInt(std::string* out, int64_t value) {
    char text[32];
    const auto done = std::to_chars(text, text + sizeof text, value);
    out->append(text, done.ptr);
}

std::string QuotableName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        // A quote would end the quoted name early, and control characters include line breaks.
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return out;
}

}  // namespace SceneImport
