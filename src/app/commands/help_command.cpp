/*
 * Answers a help request on standard output from two sources: Markdown pages built into the
 * program, and the tables that effects supply about themselves. The word given is tried as a topic
 * first and then as an effect name, ignoring case in both. A topic prints its page unchanged,
 * while an effect's tables are laid out here. With no word, the list of topics is printed.
 */
#include "app/commands/help_command.h"

#include <cstdio>
#include <cstring>

#include "app/commands/command.h"
#include "app/commands/docs_pages.h"
#include "fx/effect.h"
#include "fx/effect_help.h"
#include "fx/effect_registry.h"
#include "fx/filter_effect.h"
#include "fx/font_effect.h"
#include "fx/image_sequence_effect.h"
#include "fx/music_track_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_effect.h"
#include "fx/voxel_effect.h"
#include "platform/base/text_case.h"

// The topics are spelled out here and again in the unknown-topic message, so a change to kTopics
// has to be made in both places as well.
const char kHelpUsage[] =
    "usage: tessaly help [TOPIC]\n"
    "\n"
    "  without TOPIC  lists the topics\n"
    "  script         the timeline script: commands, arguments, time words, comments\n"
    "  effects        every effect: names, load texts and commands\n"
    "  shaders        shader scripts: passes, blending, waves, priorities, fog\n"
    "  scenes         scene texts: SCENE and its tags, the tagged format\n"
    "  texts          the texts file and fonts\n"
    "  EFFECT         one effect's load and command help (e.g. ESCENA_00, FILTER, IMAGE_03),\n"
    "                 in any case\n"
    "\n"
    "The same pages are in the docs/ folder of the source tree.\n";

namespace {

struct HelpTopic {
    const char* name;
    const char* page;  // file in docs/
    const char* summary;
};

// The page names must equal the file names in kDocsPages, letter case included, or the topic is
// reported as missing from the build.
constexpr HelpTopic kTopics[] = {
    {"script", "script.md", "the timeline script: commands, arguments, time words, comments"},
    {"effects", "effects.md", "every effect: names, load texts and commands"},
    {"shaders", "shaders.md", "shader scripts: passes, blending, waves, priorities, fog"},
    {"scenes", "scenes.md", "scene texts: SCENE and its tags, the tagged format"},
    {"texts", "texts.md", "the texts file and fonts"},
};

// Null means the word is no topic, which sends RunHelpCommand on to the effects.
const HelpTopic* FindTopic(const char* word) {
    for (const HelpTopic& topic : kTopics) {
        if (EqualsIgnoringCase(topic.name, word)) return &topic;
    }
    return nullptr;
}

// Effect names are upper case, and the script upper-cases what it reads, so any case finds one.
Effect* FindEffect(const char* word) {
    // Walks the program's registry through the effects' next links; the first name that matches
    // wins.
    for (Effect* e = EffectRegistry::Program().First(); e; e = e->next) {
        if (EqualsIgnoringCase(e->name, word)) return e;
    }
    return nullptr;
}

// The casts are tried in order and the first that fits decides, so a class derived from another
// one listed must be tested before its base. A kind without a test here is shown as plain
// "effect".
const char* KindOf(Effect* effect) {
    if (dynamic_cast<SceneEffect*>(effect)) return "scene";
    if (dynamic_cast<ImageEffect*>(effect)) return "image sequence";
    if (dynamic_cast<FilterEffect*>(effect)) return "filter";
    if (dynamic_cast<TextEffect*>(effect)) return "text";
    if (dynamic_cast<FontEffect*>(effect)) return "font";
    if (dynamic_cast<VoxelEffect*>(effect)) return "voxel";
    if (dynamic_cast<MusicTrackEffect*>(effect)) return "music track";
    return "effect";
}

// Descriptions break their lines with "\r\n"; each continued line is indented under the first.
void PrintDescription(const char* text) {
    // The first line is indented here and later ones after their line break, so "A\r\nB" prints as
    // two lines that start in the same column.
    fputs("      ", stdout);
    for (const char* p = text; *p; ++p) {
        // Dropping the carriage return leaves a plain newline for the terminal.
        if (*p == '\r') continue;
        fputc(*p, stdout);
        if (*p == '\n') fputs("      ", stdout);
    }
    fputc('\n', stdout);
}

// An effect that describes nothing of its own answers with the base class's placeholder rows.
void PrintTable(const char* title, const HelpEntry* table, int32_t count, const HelpEntry* placeholder) {
    printf("%s:\n", title);
    // The placeholder is recognised by its address, not its contents, so an effect must hand back
    // the base class's own array to be shown as "none". A null table or a count of zero or less
    // reads the same way.
    if (!table || count <= 0 || table == placeholder) {
        puts("  none");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A row may lack its syntax or its description; a missing syntax still prints its line, so
        // the description below keeps its place.
        printf("  %s\n", table[i].syntax ? table[i].syntax : "");
        if (table[i].description) PrintDescription(table[i].description);
    }
}

void PrintEffectHelp(Effect* effect) {
    printf("%s: %s effect\n\n", effect->name, KindOf(effect));
    const HelpEntry* table = nullptr;
    int32_t count = effect->GetLoadHelp(&table);
    PrintTable("FXLOAD text", table, count, kBaseLoadHelp);
    putchar('\n');
    // Cleared so that the load rows cannot appear under the commands if the next call leaves the
    // pointer unset.
    table = nullptr;
    count = effect->GetCommandHelp(&table);
    PrintTable("FXCOMMAND commands", table, count, kBaseCommandHelp);
    // The filter draws around the layers, on none of them, and reads no LAYER word.
    if (!dynamic_cast<FilterEffect*>(effect)) puts("\nLAYER n puts the effect on layer n (0 to 15 are drawn).");
    puts("\n'tessaly help effects' describes every effect.");
}

void PrintTopics() {
    puts("tessaly help TOPIC prints one of:");
    // Names are padded to nine columns; the EFFECT line below is aligned by hand to match, so a
    // longer topic name means changing both.
    for (const HelpTopic& topic : kTopics) printf("  %-9s %s\n", topic.name, topic.summary);
    puts("  EFFECT    one effect's load and command help, e.g. ESCENA_00, FILTER, IMAGE_03");
}

}  // namespace

// The entry with the null file ends the search, so kDocsPages must keep it last. The text returned
// belongs to that table and is not to be freed.
const char* FindDocsPage(const char* file) {
    for (const DocsPage* page = kDocsPages; page->file; ++page) {
        if (strcmp(page->file, file) == 0) return page->text;
    }
    return nullptr;
}

// argv[0] is skipped and argv[1] is the topic, so an argc of 1 means that none was given.
int RunHelpCommand(int argc, char** argv) {
    if (argc < 2) {
        PrintTopics();
        return 0;
    }
    if (argc > 2) return CommandFailed("help", "one topic at a time (see tessaly help)");
    const char* word = argv[1];
    // Topics come first, so an effect that shared a topic's name could not be reached from here.
    if (const HelpTopic* topic = FindTopic(word)) {
        const char* text = FindDocsPage(topic->page);
        if (!text) return CommandFailed("help", "the page %s is missing from this build", topic->page);
        // Written with fputs because a page may contain percent signs, which printf would take as
        // formats.
        fputs(text, stdout);
        return 0;
    }
    if (Effect* effect = FindEffect(word)) {
        PrintEffectHelp(effect);
        return 0;
    }
    return CommandFailed("help", "unknown topic '%s' (topics: script, effects, shaders, scenes, texts, or an effect name such as ESCENA_00)", word);
}
