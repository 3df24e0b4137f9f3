/*
 * Passes formatted notes to one process-wide sink, and skips the formatting altogether while none
 * is installed.
 */
#include "platform/base/author_note.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    FormatMessageText(text, format, args);
    va_end(args);
    g_sink(text, meaning ? meaning : "");
}

// value is only printed; the test converts word a second time to learn where the number ends.
void NoteIfNotNumber(const char* context, const char* word, bool whole, double value) {
    if (!g_sink || !word) return;
    char* end = nullptr;
    if (whole) strtol(word, &end, 10); else strtod(word, &end);
    // Trailing blanks are accepted, while an empty word is noted because end has not moved. With
    // whole set, "12.5" stops at ".5" and is noted; without it the word passes.
    const char* rest = end + strspn(end, " \t");
    if (*rest == '\0' && end != word) return;
    char meaning[128];
    snprintf(meaning, sizeof meaning, "the word is read as %g%s", value,
             end == word ? ", as any word that is not a number" : ": what follows the number is ignored");
    if (context) AuthorNote(meaning, "%s : %s is not a number", context, word);
    else AuthorNote(meaning, "%s is not a number", word);
}
