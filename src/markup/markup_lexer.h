#pragma once
// Splits a zero-terminated markup text into tags, closing tags, strings and numbers.

#include <cstddef>

enum class MarkupTokenKind {
    End,       // the zero byte was reached between tokens
    Error,     // malformed token; lexing stops here
    OpenTag,
    CloseTag,  // the reader's closing token; never stays in a tree
    Int,
    Float,
    String,
};

struct MarkupToken {
    MarkupTokenKind kind = MarkupTokenKind::End;
    const char* text = nullptr;  // tag name, string contents or number text; not terminated
    size_t length = 0;
};

class MarkupLexer {
public:
    explicit MarkupLexer(const char* text) : cursor_(text) {}

    // The next token. After End or Error it keeps returning the same kind.
    MarkupToken Next();
    // Where lexing stands: after an Error, the byte that made it.
    const char* Cursor() const { return cursor_; }

private:
    enum class State { BetweenTokens, TagName, ClosingTagName, Integer, FloatNumber, StringText };

    const char* cursor_;
    bool stopped_ = false;
    MarkupTokenKind stoppedKind_ = MarkupTokenKind::End;

    MarkupToken Stop(MarkupTokenKind kind);
};
