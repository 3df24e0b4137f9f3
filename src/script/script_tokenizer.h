#pragma once
// Cuts a script text into words in place. Words are separated by blanks, tabs and line
// ends; "//" comments to the end of the line and [bracketed blocks] (nested, over any number
// of lines) are skipped where a word would start. Every word is upper-cased in place.

class ScriptTokenizer {
public:
    // The text must be zero-terminated and writable; words point into it.
    explicit ScriptTokenizer(char* text) : position_(text) {}

    // The next word, or null at the end of the text. With restOfLine the word runs to the end
    // of the line, inner blanks and tabs included; an empty line gives an empty word.
    char* Next(bool restOfLine);
    // The 1-based line on which the word Next returned last starts.
    int Line() const { return wordLine_; }

private:
    void SkipBlanks(bool restOfLine);
    void SkipComment();
    void SkipBrackets();

    char* position_;
    int bracketDepth_ = 0;
    bool lineEnded_ = false;  // the last word was cut at a line feed
    int line_ = 1;            // the line position_ is on
    int wordLine_ = 1;
};
