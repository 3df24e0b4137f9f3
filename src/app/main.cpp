/*
 * Decides between running a named command and playing a demo. Leading --trace options are consumed
 * first, then a request for help, then a command name. Whatever matches none of these is parsed as
 * playing options, after which the process moves into the demo directory and hands over to
 * WinMain. Bad options end with status 2, a directory that cannot be entered with status 1.
 */
#include <unistd.h>

#include <cstdio>
#include <string>
#include <cstring>

#include "app/app_shell.h"
#include "app/command.h"
#include "app/play_options.h"
#include "fx/effect_instances.h"
#include "platform/base/trace.h"

namespace {

void PrintProgramHelp(FILE* out) {
    fputs("usage: tessaly [options] [DEMO_DIR]          play a demo (default: the bundled sample)\n"
          "       tessaly [--trace] COMMAND [options] [args]\n"
          "\n"
          "Playing shows the setup dialog unless a setup option is given; a run with any\n"
          "argument but without --fullscreen is windowed. Escape ends the demo, F1 shows the\n"
          "status line, Space traces the music position, R reloads every loose file of the demo.\n"
          "  --start T           begin the demo at T seconds\n"
          "  --watch             reload the script, shaders, pictures, scenes and texts as they\n"
          "                      are saved, keeping the demo's time and music\n",
          out);
    fputs(kSetupOptionsHelp, out);
    fputs("\ncommands:\n", out);
    // The table ends at the entry whose name is null, so a new command has to go before it.
    for (const Command* c = kCommands; c->name; ++c) fprintf(out, "  %-8s %s\n", c->name, c->summary);
    fputs("\n'tessaly COMMAND --help' describes one command.\n"
          "--trace sends the demo's trace lines (script steps, loads) to stderr.\n",
          out);
}

}  // namespace

int main(int argc, char** argv) {
    LinkEffectInstances();
    int first = 1;
    while (first < argc && strcmp(argv[first], "--trace") == 0) {
        SetTraceSink(StderrTraceSink);
        ++first;
    }
    if (first < argc && (strcmp(argv[first], "--help") == 0 || strcmp(argv[first], "-h") == 0)) {
        PrintProgramHelp(stdout);
        return 0;
    }
    if (first < argc) {
        if (const Command* command = FindCommand(argv[first])) {
            // The command sees its own name as argument 0: "tessaly --trace pack list a.zip"
            // reaches it as three arguments, "pack", "list" and "a.zip".
            const int commandArgc = argc - first;
            char** commandArgv = argv + first;
            if (WantsHelp(commandArgc, commandArgv)) {
                fputs(command->usage, stdout);
                return 0;
            }
            return command->run(commandArgc, commandArgv);
        }
    }
    PlayOptions options;
    // Parsing restarts at 1, not at first, so a leading --trace is read again and also becomes
    // part of options.commandLine.
    if (ParsePlayOptions(argc, argv, 1, kAcceptStart | kAcceptWatch, "play", &options) != 0) return 2;
    if (options.trace) SetTraceSink(StderrTraceSink);
    // The demo's files are found from its own directory.
    const std::string directory = DemoDirectory(options);
    if (chdir(directory.c_str()) != 0) {
        fprintf(stderr, "tessaly: cannot enter the demo directory %s\n", directory.c_str());
        return 1;
    }
    return WinMain(options);
}
