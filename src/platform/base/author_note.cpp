#include "platform/base/author_note.h"

#include <cstdarg>
#include <cstdio>

#include "platform/base/error_box.h"

namespace {
AuthorNoteSink g_sink = nullptr;
}

void SetAuthorNoteSink(AuthorNoteSink sink) { g_sink = sink; }

bool AuthorNotesWanted() { return g_sink != nullptr; }

void AuthorNote(const char* meaning, const char* format, ...) {
    if (!g_sink) return;
    char text[kErrorBoxTextSize];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written < 0) text[0] = '\0';
    g_sink(text, meaning ? meaning : "");
}
