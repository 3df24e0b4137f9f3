/*
 * Defines the program's command table and the helpers its commands share. FindCommand walks the
 * table to the entry with a null name, which must therefore stay last; the found entry supplies
 * the usage text and the function to run.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/command.h"
#include "app/demo_commands.h"
#include "app/image_command.h"
#include "app/pack_command.h"
#include "app/scene_command.h"

// One line per command; keep the list in the order `tessaly --help` shows it.
const Command kCommands[] = {
    {"frame", "write one frame of a demo at a given time as PNG", kFrameUsage, RunFrameCommand},
    {"render", "render a demo offline to a video or numbered PNGs with its music", kRenderUsage, RunRenderCommand},
    {"bench", "run a demo as render does, writing nothing, and show where the time goes", kBenchUsage, RunBenchCommand},
    {"check", "start a demo without window or sound and report every message", kCheckUsage, RunCheckCommand},
    {"pack", "list, read and build zip packages (data.dat)", kPackUsage, RunPackCommand},
    {"image", "decode a picture as the engine does and write it as PNG", kImageUsage, RunImageCommand},
    {"scene", "compile a scene text into its .3PX cache, describe a scene, import a model", kSceneUsage, RunSceneCommand},
    {nullptr, nullptr, nullptr, nullptr},
};

// Names must match exactly, including case. An unknown name gives null; name itself must not be
// null, because strcmp reads it.
const Command* FindCommand(const char* name) {
    for (const Command* c = kCommands; c->name; ++c) {
        if (strcmp(c->name, name) == 0) return c;
    }
    return nullptr;
}

// Returns 1 so that a command can report and leave in one statement. The newline is added here, so
// formats come without one.
int CommandFailed(const char* commandName, const char* format, ...) {
    fprintf(stderr, "tessaly %s: ", commandName);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    return 1;
}

bool WantsHelp(int argc, char** argv) {
    // Starts at 1 because argv[0] is the command's own name.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}
