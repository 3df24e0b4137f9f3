/*
 * Formats a trace text and passes it to the installed sink, if there is one.
 */
#include "platform/base/trace.h"

#include <cstdarg>
#include <cstdio>

namespace {
TraceSink g_sink = nullptr;
constexpr int kTraceTextSize = 1024;
}

void SetTraceSink(TraceSink sink) { g_sink = sink; }

void StderrTraceSink(const char* text) { fputs(text, stderr); }

void Trace(const char* format, ...) {
    if (!g_sink) return;  // the common case: formatting costs nothing when nobody listens
    char text[kTraceTextSize];
    va_list args;
    va_start(args, format);
    // Longer texts are cut at 1023 characters; no line end is added.
    const int written = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written < 0) return;
    g_sink(text);
}
