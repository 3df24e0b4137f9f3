/*
 * Splits a zero-terminated text into tags, strings and numbers, one token for each call of Next,
 * by a small state machine that reads a byte at a time. Tokens point into the text without
 * copying, so the text must outlive them. The cursor carries the position between calls, and once
 * the end or an error is reached every later call reports the same again.
 */
#include "markup/markup_lexer.h"

namespace {

// A minus counts as a digit anywhere, so "3-4" is one Int token of three bytes.
bool StartsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

MarkupToken Token(MarkupTokenKind kind, const char* begin, const char* end) {
    MarkupToken token;
    token.kind = kind;
    token.text = begin;
    token.length = static_cast<size_t>(end - begin);
    return token;
}

}  // namespace

MarkupToken MarkupLexer::Stop(MarkupTokenKind kind) {
    // Keeps the kind so that Next can repeat it without reading on, which also holds the cursor at
    // or before the final zero.
    stopped_ = true;
    stoppedKind_ = kind;
    MarkupToken token;
    token.kind = kind;
    return token;
}

MarkupToken MarkupLexer::Next() {
    if (stopped_) return Stop(stoppedKind_);

    State state = State::BetweenTokens;
    const char* begin = cursor_;
    for (;;) {
        const char c = *cursor_;
        switch (state) {
            case State::BetweenTokens:
                if (c == '\0') return Stop(MarkupTokenKind::End);
                ++cursor_;
                if (c == '"') {
                    state = State::StringText;
                    begin = cursor_;
                } else if (c == '<') {
                    state = State::TagName;
                    begin = cursor_;
                } else if (StartsNumber(c)) {
                    state = State::Integer;
                    // The first character is already consumed and belongs to the number, unlike a
                    // quote or '<'.
                    begin = cursor_ - 1;
                }
                // Any other byte (blanks, bare words, '.', '>', '/') is skipped.
                break;

            case State::TagName:
                if (c == '\0' || c == '<') return Stop(MarkupTokenKind::Error);
                ++cursor_;
                if (c == '/') {
                    // "<A/X>" closes X just as "</X>" does: the name restarts after the slash.
                    state = State::ClosingTagName;
                    begin = cursor_;
                } else if (c == '>') {
                    // "<>" is an error, while "</>" is a CloseTag of length 0.
                    if (cursor_ - 1 == begin) return Stop(MarkupTokenKind::Error);
                    return Token(MarkupTokenKind::OpenTag, begin, cursor_ - 1);
                }
                break;

            case State::ClosingTagName:
                if (c == '\0' || c == '/' || c == '<') return Stop(MarkupTokenKind::Error);
                ++cursor_;
                if (c == '>') return Token(MarkupTokenKind::CloseTag, begin, cursor_ - 1);
                break;

            case State::Integer:
                if (StartsNumber(c)) {
                    ++cursor_;
                } else if (c == '.') {
                    ++cursor_;
                    state = State::FloatNumber;
                } else {
                    // The byte that ends a number belongs to whatever comes next.
                    return Token(MarkupTokenKind::Int, begin, cursor_);
                }
                break;

            case State::FloatNumber:
                if (StartsNumber(c)) {
                    ++cursor_;
                } else if (c == '.') {
                    // A second point makes the number an error: "1.2.3" gives no token at all.
                    return Stop(MarkupTokenKind::Error);
                } else {
                    return Token(MarkupTokenKind::Float, begin, cursor_);
                }
                break;

            case State::StringText:
                if (c == '\0') return Stop(MarkupTokenKind::Error);
                ++cursor_;
                // The next quote ends the string whatever stands before it, as there is no escape.
                if (c == '"') return Token(MarkupTokenKind::String, begin, cursor_ - 1);
                break;
        }
    }
}
