/*
 * Routes messages through one replaceable sink, with the stderr sink standing in while none is
 * installed.
 */
#include "platform/base/error_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
MessageSink g_sink = nullptr;
}

void SetMessageSink(MessageSink sink) { g_sink = sink; }

// Never null, so the result can be called directly.
MessageSink GetMessageSink() { return g_sink ? g_sink : StderrMessageSink; }

int StderrMessageSink(const char* caption, const char* text) {
    // One line per message: a trailing line end of the text is not repeated.
    size_t length = strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    // The precision prints only the first length characters, so "lost\r\n" comes out as "lost"
    // with a single line end.
    fprintf(stderr, "%s: %.*s\n", caption, static_cast<int>(length), text);
    fflush(stderr);
    return 1;
}

void FormatMessageText(char (&text)[kErrorBoxTextSize], const char* format, va_list args) {
    // vsnprintf cuts at 4095 characters and always terminates.
    if (vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
}

int ErrorBox(const char* format, ...) {
    char text[kErrorBoxTextSize];
    va_list args;
    va_start(args, format);
    FormatMessageText(text, format, args);
    va_end(args);
    return GetMessageSink()("ERROR", text);
}

// The text is neither formatted nor cut here, so a percent sign needs no escaping.
int MessageBox(const char* caption, const char* text) { return GetMessageSink()(caption, text); }
