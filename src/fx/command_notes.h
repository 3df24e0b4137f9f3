#pragma once
// Notes for `tessaly check` on command words an effect passes over in silence: a word it does
// not know, or one that is not what the command's shape asks for. Nothing happens in play.

class Effect;

// The first word of text, unless it is empty or LAYER (which every effect knows): "is not a
// command of this effect", with the effect's words (known) in the meaning.
void NoteUnknownCommandWord(const Effect& effect, const char* text, const char* known);
