/*
 * Builds an author note from the first word of a command text, and does nothing when notes are not
 * wanted.
 */
#include "fx/command_notes.h"

#include <cstdio>
#include <cstring>

#include "fx/command_words.h"
#include "fx/effect.h"
#include "platform/base/author_note.h"

void NoteUnknownCommandWord(const Effect& effect, const char* text, const char* known) {
    if (!AuthorNotesWanted()) return;
    CommandWords words(text);
    char word[CommandWords::kWordSize];
    // known is only quoted below, never searched, so the caller must already have ruled out its
    // words.
    if (!words.Next(word) || strcmp(word, "LAYER") == 0) return;
    char meaning[512];
    snprintf(meaning, sizeof meaning, "%s ignores the whole command; its commands are LAYER, %s", effect.name, known);
    AuthorNote(meaning, "%s : %s is not a command of this effect", effect.name, word);
}
