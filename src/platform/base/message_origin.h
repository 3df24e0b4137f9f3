#pragma once
// Where the message being shown comes from: the script line being run, or the data file being
// read. Whoever runs a script command or reads a file sets it for that span with a scope; the
// message sinks may read it (the lint names FILE:LINE), play ignores it.

#include <cstdint>

struct MessageOrigin {
    const char* file = nullptr;  // a data file (as the engine names it), or null for the script
    int32_t line = 0;            // 1-based line in file (the script when file is null); 0 unknown
    int32_t scriptLine = 0;      // the script line that led to the file being read; 0 unknown
};

MessageOrigin CurrentMessageOrigin();

// Sets the origin for its lifetime and puts the previous one back after.
class MessageOriginScope {
public:
    // A line of the script.
    explicit MessageOriginScope(int32_t scriptLine);
    // A data file read on behalf of the current script line (the file pointer must outlive the
    // scope); null keeps the origin as it is.
    explicit MessageOriginScope(const char* file);
    // Exactly this origin (an effect naming the command that set what it lacks).
    explicit MessageOriginScope(const MessageOrigin& origin);
    ~MessageOriginScope();
    MessageOriginScope(const MessageOriginScope&) = delete;
    MessageOriginScope& operator=(const MessageOriginScope&) = delete;

private:
    MessageOrigin previous_;
};
