/*
 * Turns the text of a script into a linked list of commands, in file order, for the runtime to
 * step through. Parse empties the shared script state, then ParseCommands takes a word, finds it
 * in the keyword table and has an ArgumentReader read from the same tokenizer what that keyword
 * calls for. The first unknown keyword or unreadable argument ends the parse with a message and
 * -1. Effects are looked up while parsing and so must be registered before it, while a tune that
 * is not found is left for the running command to report.
 */
#include "script/script_parser.h"

#include <cstring>
#include <memory>

#include "fx/active_list.h"
#include "fx/effect.h"
#include "fx/key_table.h"
#include "platform/base/number_text.h"
#include "platform/base/app_listeners.h"
#include "platform/base/author_note.h"
#include "platform/base/error_box.h"
#include "platform/base/message_origin.h"
#include "platform/base/trace.h"
#include "platform/base/try_allocate.h"
#include "script/script_listeners.h"
#include "script/script_state.h"
#include "script/script_tokenizer.h"
#include "script/tune.h"

namespace {

// What follows each keyword.
enum class Arguments {
    kNone,
    kEffect,            // effect name
    kEffectText,        // effect name, rest of the line
    kOrderRow,          // two integers
    kVideo,             // rest of the line holding four unsigned integers
    kTuneFile,          // tune name, file name
    kTune,              // tune name
    kTuneLoop,          // tune name, loop word
    kSeconds,           // one number
    kNoCommand,         // LOADMUSIC: accepted, makes no command
};

// One row ties a word to its opcode and to the shape of its arguments, so a command with a shape
// already listed needs no new reading code.
struct Keyword {
    const char* word;
    int32_t opcode;
    Arguments arguments;
};

// Lookup compares whole words and heeds case, so SYNC and SYNCTIME cannot be mixed up and the
// order of rows does not matter to it. KeywordAt does expose that order by index.
constexpr Keyword kKeywords[] = {
    {"FXSTART", kOpFxStart, Arguments::kEffect},
    {"FXSTOP", kOpFxStop, Arguments::kEffect},
    {"FXLOAD", kOpFxLoad, Arguments::kEffectText},
    {"FXSHUT", kOpFxShut, Arguments::kEffect},
    {"FXCOMMAND", kOpFxCommand, Arguments::kEffectText},
    {"FXLAYER", kOpFxLayer, Arguments::kEffectText},
    {"SYNC", kOpSync, Arguments::kOrderRow},
    {"VIDEOSTART", kOpVideoStart, Arguments::kVideo},
    {"VIDEOEND", kOpVideoEnd, Arguments::kNone},
    {"LOADMP3", kOpLoadMp3, Arguments::kTuneFile},
    {"LOADTRACK", kOpLoadTrack, Arguments::kTuneFile},
    {"FREEMUSIC", kOpFreeMusic, Arguments::kTune},
    {"PLAYMUSIC", kOpPlayMusic, Arguments::kTuneLoop},
    {"STOPMUSIC", kOpStopMusic, Arguments::kNone},
    {"SKIPTO", kOpSkipTo, Arguments::kOrderRow},
    {"SKIPTOTIME", kOpSkipToTime, Arguments::kSeconds},
    {"SYNCTIME", kOpSyncTime, Arguments::kSeconds},
    {"CLEARON", kOpClearOn, Arguments::kNone},
    {"CLEAROFF", kOpClearOff, Arguments::kNone},
    {"MEMBACKBUFFER", kOpMemBackBuffer, Arguments::kNone},
    {"VIDEOBACKBUFFER", kOpVideoBackBuffer, Arguments::kNone},
    {"DUMP", kOpDump, Arguments::kNone},
    {"WAIT", kOpWait, Arguments::kSeconds},
    {"LOADMUSIC", kOpNone, Arguments::kNoCommand},
};

constexpr char kLoopWord[] = "LOOP";
constexpr int kVideoValues = 4;

const Keyword* FindKeyword(const char* word) {
    for (const Keyword& k : kKeywords) {
        if (strcmp(k.word, word) == 0) return &k;
    }
    return nullptr;
}

// Null when memory runs out, which the readers turn into OutOfMemory. The extra character carries
// the terminator over with the text.
std::unique_ptr<char[]> CopyText(const char* text) {
    const size_t length = strlen(text);
    std::unique_ptr<char[]> copy = TryAllocate<char>(length + 1);
    if (copy) memcpy(copy.get(), text, length + 1);
    return copy;
}

// scanf's "%u%u%u%u": values are read until one does not convert; the rest keep 0.
void ReadVideoValues(const char* text, ScriptCommand& command) {
    uint32_t values[kVideoValues] = {};
    const char* p = text;
    for (uint32_t& value : values) {
        const char* end = nullptr;
        const uint32_t v = TextToUnsigned(p, &end);
        // An unmoved end means that nothing converted. "7 8 x 9" gives 7, 8, 0 and a false flag:
        // reading stops at the x and never gets to the 9.
        if (end == p) break;
        value = v;
        p = end;
    }
    command.video1 = values[0];
    command.video2 = values[1];
    command.video3 = values[2];
    command.videoFlag = values[3] != 0;
}

enum class ArgumentResult { kOk, kFailed };

// Reads one command's arguments. Every failure has shown its message.
class ArgumentReader {
public:
    // Keeps references to the tokenizer and the registry, so a reader is made for one command and
    // must not outlive them.
    ArgumentReader(ScriptTokenizer& tokenizer, const char* keyword, const EffectRegistry& effects)
        : tokenizer_(tokenizer), keyword_(keyword), effects_(effects) {}

    // Leaves the tokenizer just past the last argument, where ParseCommands expects the next
    // keyword. After a failure the command may be partly filled, and the caller deletes it.
    ArgumentResult Read(Arguments arguments, ScriptCommand& command) {
        switch (arguments) {
            case Arguments::kNone:
            case Arguments::kNoCommand:
                // Nothing is taken from the tokenizer, so the next word is read as a keyword.
                return ArgumentResult::kOk;
            case Arguments::kEffect:
                return ReadEffect(command);
            case Arguments::kEffectText:
                if (ReadEffect(command) != ArgumentResult::kOk) return ArgumentResult::kFailed;
                if (ReadRestOfLine(&command.text) != ArgumentResult::kOk) return ArgumentResult::kFailed;
                if (command.opcode == kOpFxLayer) {
                    // The layer number stays in the command as text; it is converted here only for
                    // the note, and text that is not a number does not end the parse.
                    NoteIfNotNumber(keyword_, command.text.get(), true, TextToInt(command.text.get()));
                }
                return ArgumentResult::kOk;
            case Arguments::kOrderRow:
                return ReadOrderRow(command);
            case Arguments::kVideo:
                return ReadVideo(command);
            case Arguments::kTuneFile:
                if (ReadTune(command, true) != ArgumentResult::kOk) return ArgumentResult::kFailed;
                return ReadWordCopy(&command.text);
            case Arguments::kTune:
                return ReadTune(command, false);
            case Arguments::kTuneLoop:
                return ReadTuneLoop(command);
            case Arguments::kSeconds:
                return ReadSeconds(command);
        }
        // Each listed kind returns above, so only a value outside the enum gets here.
        return ArgumentResult::kFailed;
    }

private:
    // The next word, or null after reporting that the script ended where one was expected.
    char* NextWord() {
        char* word = tokenizer_.Next(false);
        if (!word) ErrorBox("%s : %s", keyword_, "Unexpected end of script");
        return word;
    }

    // Returns the failure itself, so that a reader can report and return in one expression.
    ArgumentResult OutOfMemory() {
        ErrorBox("%s : %s", "Failed to allocate command", "Script Parse Error");
        return ArgumentResult::kFailed;
    }

    ArgumentResult ReadEffect(ScriptCommand& command) {
        const char* name = NextWord();
        if (!name) return ArgumentResult::kFailed;
        // An unknown effect ends the parse, so a command that names an effect holds a valid
        // pointer once it is in the list.
        command.effect = effects_.Find(name);
        if (!command.effect) {
            ErrorBox("%s : %s", name, "Referenced effect doesn't exist");
            return ArgumentResult::kFailed;
        }
        return ArgumentResult::kOk;
    }

    // The last line of a file without a final line end has an empty rest, like any other.
    ArgumentResult ReadRestOfLine(std::unique_ptr<char[]>* text) {
        const char* rest = tokenizer_.Next(true);
        *text = CopyText(rest ? rest : "");
        return *text ? ArgumentResult::kOk : OutOfMemory();
    }

    ArgumentResult ReadWordCopy(std::unique_ptr<char[]>* text) {
        const char* word = NextWord();
        if (!word) return ArgumentResult::kFailed;
        *text = CopyText(word);
        return *text ? ArgumentResult::kOk : OutOfMemory();
    }

    // The order comes first in the text: "SYNC 3 16" waits for order 3, row 16. A word that is not
    // a number is noted, and whatever TextToInt made of it stands.
    ArgumentResult ReadOrderRow(ScriptCommand& command) {
        const char* order = NextWord();
        if (!order) return ArgumentResult::kFailed;
        command.order = TextToInt(order);
        NoteIfNotNumber(keyword_, order, true, command.order);
        const char* row = NextWord();
        if (!row) return ArgumentResult::kFailed;
        command.row = TextToInt(row);
        NoteIfNotNumber(keyword_, row, true, command.row);
        return ArgumentResult::kOk;
    }

    // Cannot fail: values that are absent stay 0, even when the whole rest of the line is.
    ArgumentResult ReadVideo(ScriptCommand& command) {
        const char* rest = tokenizer_.Next(true);
        ReadVideoValues(rest ? rest : "", command);
        return ArgumentResult::kOk;
    }

    // LOADMP3 and LOADTRACK bring their tune into existence; other commands only find one.
    ArgumentResult ReadTune(ScriptCommand& command, bool create) {
        if (ReadWordCopy(&command.tuneName) != ArgumentResult::kOk) return ArgumentResult::kFailed;
        command.tune = TuneList::Find(command.tuneName.get());
        if (!command.tune && create) command.tune = TuneList::Create(command.tuneName.get());
        // A null tune is no failure here. The lookup happens now, so a PLAYMUSIC placed before the
        // command that first creates its tune keeps null, and FindCommandTune reports it when the
        // command runs.
        return ArgumentResult::kOk;
    }

    ArgumentResult ReadTuneLoop(ScriptCommand& command) {
        if (ReadTune(command, false) != ArgumentResult::kOk) return ArgumentResult::kFailed;
        // The word is required even for a tune that does not loop; left out, the next keyword in
        // the script would be taken in its place. Anything but an exact LOOP means play once.
        const char* word = NextWord();
        if (!word) return ArgumentResult::kFailed;
        command.loop = strcmp(word, kLoopWord) == 0;
        return ArgumentResult::kOk;
    }

    ArgumentResult ReadSeconds(ScriptCommand& command) {
        const char* word = NextWord();
        if (!word) return ArgumentResult::kFailed;
        command.seconds = TextToFloat(word);
        NoteIfNotNumber(keyword_, word, false, static_cast<double>(command.seconds));
        return ArgumentResult::kOk;
    }

    ScriptTokenizer& tokenizer_;
    const char* keyword_;
    const EffectRegistry& effects_;
};

// Follows the message that names the cause, and returns -1 so that each failing path can return it
// directly.
int Fail() {
    ErrorBox("%s\n", "Error parsing script. Quitting");
    return -1;
}

// Clears what the last script left behind before any new command is read. This also happens for a
// script that then fails to parse, so the old one is gone either way and the listeners are
// registered.
void StartEmpty(ScriptState& state, bool loop, bool preloaded, EffectRegistry& effects) {
    state.loop = loop;
    state.preloaded = preloaded;
    state.effects = &effects;
    // Has to come before the parse, which appends to this same head and tail.
    DeleteCommands(state);
    // A wait belongs to the commands it held back.
    state.waiting = false;
    state.waitStart = 0.0f;
    ActiveList::Program().Clear();
    state.catchUp = false;
    state.lastSyncPoint = 0.0f;
    KeyTable::Program().Clear();
    SetKeyListener(&KeyTable::Program());
    SetAppStateListener(&ScriptAppStateListener());
}

// Run ahead of the parse, so the names a script may use are in the trace even when an unknown one
// ends it.
void TraceEffects(const EffectRegistry& effects) {
    Trace("Enumerating effects...\n");
    for (const Effect* e = effects.First(); e; e = e->next) Trace("%s\n", e->name);
    Trace("Enumerating ended...\n");
}

// Head and tail must belong to the same list, or both be null for an empty one. The first node
// becomes both; a second is linked from the first and becomes the tail. On false nothing has
// changed and the caller still owns the command.
bool Append(ScriptCommandNode** head, ScriptCommandNode** tail, ScriptCommand* command) {
    ScriptCommandNode* node = TryMake<ScriptCommandNode>(command, nullptr).release();  // the list owns it
    if (!node) return false;
    if (*tail) (*tail)->next = node; else *head = node;
    *tail = node;
    return true;
}

}  // namespace

namespace ScriptParser {

// Appends to the caller's list, which may already hold commands. On failure those appended so far
// stay in it and remain the caller's to delete.
int ParseCommands(char* text, EffectRegistry& effects, ScriptCommandNode** head, ScriptCommandNode** tail) {
    ScriptTokenizer tokenizer(text);
    while (const char* word = tokenizer.Next(false)) {
        // Taken before the arguments are read, as they move the tokenizer on.
        const int32_t line = tokenizer.Line();
        const MessageOriginScope origin(line);
        const Keyword* keyword = FindKeyword(word);
        if (!keyword) {
            ErrorBox("%s : %s", word, "Unexpected script command");
            return Fail();
        }
        // Skipped before anything is allocated, so the list gets no empty entry.
        if (keyword->arguments == Arguments::kNoCommand) continue;

        // Until Append succeeds nothing else holds this pointer, so each failing path below must
        // delete it.
        ScriptCommand* command = TryMake<ScriptCommand>().release();  // the list owns it, once appended
        if (!command) {
            ErrorBox("%s : %s", "Failed to allocate command", "Script Parse Error");
            return Fail();
        }
        command->opcode = keyword->opcode;
        command->line = line;
        ArgumentReader reader(tokenizer, keyword->word, effects);
        if (reader.Read(keyword->arguments, *command) != ArgumentResult::kOk) {
            // Frees the texts copied so far; the effect and the tune are plain pointers and live
            // on.
            delete command;
            return Fail();
        }
        if (!Append(head, tail, command)) {
            delete command;
            ErrorBox("%s : %s", "Failed to allocate command", "Script Parse Error");
            return Fail();
        }
    }
    return 0;
}

int32_t KeywordCount() { return static_cast<int32_t>(sizeof kKeywords / sizeof kKeywords[0]); }

// Valid indexes run from 0 to KeywordCount() - 1 and include LOADMUSIC, which makes no command;
// others give null.
const char* KeywordAt(int32_t index) {
    return index >= 0 && index < KeywordCount() ? kKeywords[index].word : nullptr;
}

int Parse(char* text, bool loop, bool preloaded, EffectRegistry& effects) {
    ScriptState& state = GetScriptState();
    StartEmpty(state, loop, preloaded, effects);
    TraceEffects(effects);
    // A script that failed keeps what it parsed, but nothing of it runs.
    if (ParseCommands(text, effects, &state.head, &state.tail) != 0) return -1;
    // The cursor is what makes the commands run, so it is set last, once the whole text has
    // parsed.
    state.cursor = state.head;
    return 0;
}

}  // namespace ScriptParser
