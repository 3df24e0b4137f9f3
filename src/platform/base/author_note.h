#pragma once
// Mistakes the engine passes over in silence, as its format says it should (a command word an
// effect ignores, a time that reads as 0, a camera that is not there). Play discards them;
// `tessaly check` installs a sink and reports each with its origin (message_origin.h).

// message: what was found, naming the thing; meaning: what it does to the demo, in plain words.
using AuthorNoteSink = void (*)(const char* message, const char* meaning);

// Installs a sink; null discards notes again.
void SetAuthorNoteSink(AuthorNoteSink sink);
bool AuthorNotesWanted();

void AuthorNote(const char* meaning, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A number the C library reads from a word that is not one (as 0, or as far as it is one):
// right for play, but not what the author meant. context names the command ("SYNCTIME"), or is null.
void NoteIfNotNumber(const char* context, const char* word, bool whole, double value);
