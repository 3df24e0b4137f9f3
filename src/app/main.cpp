#include <cstdio>
#include <cstring>

#include "app/command.h"
#include "platform/base/trace.h"

namespace {

void PrintProgramHelp(FILE* out) {
    fputs("usage: tessaly [--trace] COMMAND [options] [args]\n"
          "       tessaly [--trace] [options] [DEMO_DIR]   play a demo\n"
          "\n"
          "commands:\n",
          out);
    for (const Command* c = kCommands; c->name; ++c) fprintf(out, "  %-8s %s\n", c->name, c->summary);
    fputs("\n'tessaly COMMAND --help' describes one command.\n"
          "--trace sends the demo's trace lines (script steps, loads) to stderr.\n",
          out);
}

}  // namespace

int main(int argc, char** argv) {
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
            const int commandArgc = argc - first;
            char** commandArgv = argv + first;
            if (WantsHelp(commandArgc, commandArgv)) {
                fputs(command->usage, stdout);
                return 0;
            }
            return command->run(commandArgc, commandArgv);
        }
    }
    fputs("tessaly: this build cannot play demos yet; see 'tessaly --help' for its commands\n", stderr);
    return 2;
}
