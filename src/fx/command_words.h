#pragma once
// Walks the blank- or tab-separated words of an effect's load or command text.

#include <cstdint>
#include <cstring>

#include "files/path.h"
#include "platform/base/author_note.h"
#include "platform/base/number_text.h"

class CommandWords {
public:
    static constexpr size_t kWordSize = kMaxPath;

    explicit CommandWords(const char* text) : rest_(text ? text : "") {}

    // Copies the next word (cut to the buffer) and returns true; false and an empty word when
    // none is left.
    bool Next(char (&word)[kWordSize]) {
        word[0] = '\0';
        rest_ += strspn(rest_, kSeparators);
        const size_t length = strcspn(rest_, kSeparators);
        if (length == 0) return false;
        const size_t kept = length < kWordSize - 1 ? length : kWordSize - 1;
        memcpy(word, rest_, kept);
        word[kept] = '\0';
        rest_ += length;
        return true;
    }

    // Words left, without consuming them.
    int64_t Remaining() const {
        CommandWords copy(*this);
        char word[kWordSize];
        int64_t n = 0;
        while (copy.Next(word)) ++n;
        return n;
    }

    // A missing number is the fallback; a word that is not one reads as the C library reads it.
    float NextFloat(float fallback) {
        char word[kWordSize];
        if (!Next(word)) return fallback;
        const float value = TextToFloat(word);
        NoteIfNotNumber(nullptr, word, false, static_cast<double>(value));
        return value;
    }

    int32_t NextInt(int32_t fallback) {
        char word[kWordSize];
        if (!Next(word)) return fallback;
        const int32_t value = TextToInt(word);
        NoteIfNotNumber(nullptr, word, true, value);
        return value;
    }

    bool NextIs(const char* expected) {
        char word[kWordSize];
        Next(word);
        return strcmp(word, expected) == 0;
    }

private:
    static constexpr char kSeparators[] = " \t";
    const char* rest_;
};
