#include "platform/base/text_case.h"
#include "script/script_tokenizer.h"

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';
constexpr char kBlank = ' ';

bool EndsWord(char c, bool restOfLine) {
    if (c == '\0' || c == kCarriageReturn || c == kLineFeed) return true;
    return !restOfLine && (c == kTab || c == kBlank);
}

}  // namespace

void ScriptTokenizer::SkipBlanks(bool restOfLine) {
    for (;;) {
        const char c = *position_;
        if (c == kCarriageReturn || c == kTab || c == kBlank || (c == kLineFeed && !restOfLine)) {
            if (c == kLineFeed) ++line_;
            ++position_;
        } else {
            return;
        }
    }
}

// Leaves the line feed in place: a rest-of-line read after a comment gives an empty word.
void ScriptTokenizer::SkipComment() {
    while (*position_ && *position_ != kLineFeed) ++position_;
}

void ScriptTokenizer::SkipBrackets() {
    bracketDepth_ = 0;
    do {
        if (*position_ == '[') ++bracketDepth_;
        else if (*position_ == ']') --bracketDepth_;
        else if (*position_ == kLineFeed) ++line_;
        ++position_;
    } while (bracketDepth_ > 0 && *position_);
}

char* ScriptTokenizer::Next(bool restOfLine) {
    // The line feed that ended the previous word also ended its line: the rest of that line
    // is empty, as it is when the line ends in a carriage return or a blank.
    const bool lineEnded = lineEnded_;
    lineEnded_ = false;
    if (restOfLine && lineEnded) {
        wordLine_ = line_ - 1;
        return position_ - 1;
    }
    for (;;) {
        SkipBlanks(restOfLine);
        if (*position_ == '\0') return nullptr;
        if (position_[0] == '/' && position_[1] == '/') {
            SkipComment();
        } else if (*position_ == '[') {
            SkipBrackets();
        } else {
            break;
        }
    }
    char* const word = position_;
    wordLine_ = line_;
    while (!EndsWord(*position_, restOfLine)) ++position_;
    if (*position_ != '\0') {
        lineEnded_ = *position_ == kLineFeed;
        if (lineEnded_) ++line_;
        *position_ = '\0';
        ++position_;
    }
    UpperCaseInPlace(word);
    return word;
}
