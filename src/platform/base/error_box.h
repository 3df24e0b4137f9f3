#pragma once
// Messages the viewer must see. ErrorBox formats like printf into at most 4095 characters
// (longer texts are cut, never overrun) and hands the text to the message sink: a modal box
// when a window can show one, otherwise one line "<caption>: <text>" on stderr. The caller
// decides whether the run goes on.

#include <cstdarg>
#include <cstddef>

constexpr size_t kErrorBoxTextSize = 4096;

// Formats a message into text as ErrorBox does: cut at 4095 characters, always terminated,
// empty when the format itself fails.
void FormatMessageText(char (&text)[kErrorBoxTextSize], const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// Shows one message; returns what the box returned (1 for OK).
using MessageSink = int (*)(const char* caption, const char* text);

// Installs a sink; null restores the stderr sink.
void SetMessageSink(MessageSink sink);
MessageSink GetMessageSink();

// The sink used when no window can show a box: one line per message on stderr.
int StderrMessageSink(const char* caption, const char* text);

// A modal box with caption "ERROR".
int ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A plain box with the given caption (the few start-up failures that are not ErrorBoxes).
int MessageBox(const char* caption, const char* text);
