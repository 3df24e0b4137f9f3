/*
 * Turns the script's commands for one text into state that the render code reads later: font,
 * target, id, fade and scale. Command neither draws nor lays out; a change of font, text or scale
 * marks the layout stale, and the next render that gets as far as drawing rebuilds it. Load, Start
 * and Reset steer whether Report shows a render problem, and Render ends both the warm-up and the
 * replay.
 */
#include "fx/text_effect.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fx/command_notes.h"
#include "fx/command_words.h"
#include "fx/font_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_table.h"
#include "platform/base/author_note.h"
#include "platform/base/error_box.h"

namespace {

constexpr char kSeparators[] = " \t";

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// The text after the first word and the one separator that follows it.
const char* RestAfterFirstWord(const char* text) {
    const char* p = text + strspn(text, kSeparators);
    p += strcspn(p, kSeparators);
    // Skips one separator only: with two blanks after SETTEXT, the second becomes part of the id,
    // which must match exactly.
    if (IsSeparator(*p)) ++p;
    return p;
}

}  // namespace

TextEffect::TextEffect(const char* name, EffectRegistry& registry) : Effect(name, registry), registry_(registry) {}

int TextEffect::Load(const char*) {
    warmUp_ = true;
    return 0;
}

int TextEffect::Start(float) {
    // After a Reset the bits survive each start until Render clears replaying_.
    if (!replaying_) reported_ = 0;
    startOrigin_ = CurrentMessageOrigin();
    return 0;
}

int TextEffect::Reset() {
    replaying_ = true;
    return 0;
}

void TextEffect::Report(uint32_t problem, const char* format, ...) {
    if (warmUp_ || (reported_ & problem) != 0) return;
    reported_ |= problem;
    char message[kErrorBoxTextSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    const MessageOriginScope origin(OriginOf(problem));
    // The message can hold names from the script, so it passes through "%s" and a percent sign in
    // it is not read as a format.
    ErrorBox("%s", message);
}

int TextEffect::Command(float time, const char* text) {
    Effect::Command(time, text);
    if (!text) return 0;
    CommandWords words(text);
    char word[CommandWords::kWordSize];
    if (!words.Next(word)) return 0;

    if (strcmp(word, "SETFONT") == 0) {
        words.Next(word);
        // Only a font effect carries glyphs; any other effect counts as no font.
        font = dynamic_cast<FontEffect*>(registry_.Find(word));
        fontOrigin_ = CurrentMessageOrigin();
        layoutStale_ = true;
        if (!font) {
            AuthorNote("the text has no font and draws nothing; SETFONT takes a font effect, FONT_00 to FONT_03",
                       "%s : SETFONT %s: there is no font effect of that name", name, word);
        }
    } else if (strcmp(word, "SETTARGET") == 0) {
        words.Next(word);
        target = dynamic_cast<SceneEffect*>(registry_.Find(word));
        if (!target) {
            ErrorBox("Escena %s no existe!", word);
            return -1;
        }
        words.Next(word);
        snprintf(objectName, sizeof objectName, "%s", word);
        targetOrigin_ = CurrentMessageOrigin();
        // The scenes are loaded before the script runs, so a missing object shows here already.
        if (AuthorNotesWanted() && target->loaded && !target->GetScene().FindMesh(objectName)) {
            AuthorNote("the text has nothing to lie on and draws nothing; the name must be a mesh of the scene, in "
                       "upper case",
                       "la escena asignada no tiene un objeto que se llame %s", objectName);
        }
    } else if (strcmp(word, "SETTEXT") == 0) {
        const char* id = RestAfterFirstWord(text);
        // Set before the lookup, so a later render report about the missing text points at this
        // command even when the id fails.
        textOrigin_ = CurrentMessageOrigin();
        recordLooked_ = false;
        layoutStale_ = true;
        if (!TextTable::Find(id)) {
            ErrorBox("Texto con id %s no existe!", id);
            hasText = false;
            return -1;
        }
        textId = id;
        hasText = true;
    } else if (strcmp(word, "FADEIN") == 0 || strcmp(word, "FADEOUT") == 0) {
        fadeIn = strcmp(word, "FADEIN") == 0;
        fadeOut = !fadeIn;
        // With a duration of 2 from time 10, time 11 gives the first character visibility 0.5,
        // alpha 127; each later character is 1/255 lower in a FADEIN, higher in a FADEOUT.
        // Duration 0 completes the fade at once.
        fadeDuration = words.NextFloat(0.0f);
        fadeStart = time;
    } else if (strcmp(word, "SETSCALE") == 0) {
        scale = words.NextFloat(0.0f);
        // Stored pen positions already include the scale.
        layoutStale_ = true;
    } else {
        NoteUnknownCommandWord(*this, text, "SETFONT, SETTARGET, SETTEXT, FADEIN, FADEOUT, SETSCALE");
    }
    return 0;
}

