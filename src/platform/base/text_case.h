#pragma once
// ASCII case folding, as names, paths, keywords and file extensions are compared everywhere:
// only a-z and A-Z fold, every other byte (>= 0x80 included) stays, whatever the locale.

#include <cstddef>
#include <string>
#include <string_view>

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds a NUL-terminated text in place.
inline void UpperCaseInPlace(char* text) {
    for (; *text; ++text) *text = UpperAscii(*text);
}
inline void LowerCaseInPlace(char* text) {
    for (; *text; ++text) *text = LowerAscii(*text);
}

inline std::string UpperCased(std::string text) {
    for (char& c : text) c = UpperAscii(c);
    return text;
}
inline std::string LowerCased(std::string text) {
    for (char& c : text) c = LowerAscii(c);
    return text;
}

// Equal ignoring case; NUL-terminated texts of any length compare.
inline bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    }
    return *a == *b;
}
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// True when key equals text upper-cased: the key is taken as already folded.
inline bool EqualsUpperCased(const char* key, const char* text) {
    for (; *key && *text; ++key, ++text) {
        if (*key != UpperAscii(*text)) return false;
    }
    return *key == *text;
}
