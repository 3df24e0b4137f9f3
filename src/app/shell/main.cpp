
/*
 * Turns the command line into one of four outcomes: help, version, a command, or playing a demo.
 * Run registers the effects and graphics devices first, skips leading --trace words, then tries
 * the first remaining word as a help or version option, as a command and as a mistyped command;
 * whatever is left is parsed as play options and handed to WinMain. Exit status 2 means the
 * command line could not be used, 1 that the demo directory could not be entered or memory ran
 * out; commands return their own.
 */
#include <cstdio>
#include <string>
#include <cstring>
#include <new>

#include "app/shell/app_shell.h"
#include "app/commands/command.h"
#include "app/control/demo_directory_check.h"
#include "app/shell/play_options.h"
#include "app/commands/version_text.h"
#include "fx/effect_instances.h"
#include "platform/base/trace.h"
#include "platform/disk/disk.h"
#include "platform/gl/gl_device.h"
#include "platform/reference/reference.h"

namespace {

// A first word that is no command and no folder, but looks like a mistyped command or is
// followed by more words (playing takes one folder), was meant as a command.
bool IsUnknownCommand(int argc, char** argv, int first) {
    const char* word = argv[first];
    // An existing folder passes even when its name resembles a command. One named exactly like a
    // command never gets here, because Run asks FindCommand first.
    if (word[0] == '-' || GetDiskEntryKind(word) == DiskEntryKind::Directory) return false;
    if (NearestCommand(word)) return true;
    for (int i = first + 1; i < argc; ++i) {
        if (argv[i][0] != '-') return true;
    }
    // A lone word that resembles no command is left to the play path, which takes it as the demo
    // folder.
    return false;
}

void PrintProgramHelp(FILE* out) {
    fputs("usage: tessaly [options] [DEMO_DIR]          play a demo (default: the bundled sample)\n"
          "       tessaly [--trace] COMMAND [options] [args]\n"
          "\n"
          "Playing shows the setup dialog unless a setup option is given; a run with any\n"
          "argument but without --fullscreen is windowed. Escape ends the demo, F1 shows the\n"
          "status line, Space traces the music position, R reloads every loose file of the demo,\n"
          "Alt+Enter switches between the window and the whole screen.\n"
          "  --start T           begin the demo at T seconds\n"
          "  --watch             reload the script, shaders, pictures, scenes and texts as they\n"
          "                      are saved, keeping the demo's time and music; the end of the\n"
          "                      script holds its last frame instead of closing\n"
          "  --loop FROM TO      play from FROM to TO seconds again and again\n"
          "  --size WxH          draw at this size, scaled to the window (640x480: the original\n"
          "                      look); by default the window's pixels, or the screen's\n"
          "  --stretch           fill the window instead of the 4:3 box between black bars\n"
          "  --no-vsync          draw frames as fast as possible instead of at the display's\n"
          "                      refresh rate (for measuring)\n"
          "Keys for authors: P (or Pause) pauses and resumes with the music; Left / Right seek\n"
          "1 s, Page Down / Page Up 10 s, Home goes back to the start (of the loop).\n",
          out);
    fputs(kSetupOptionsHelp, out);
    fputs("drawing:\n", out);
    fputs(kDeviceOptionHelp, out);
    fputs("\ncommands:\n", out);
    // The command table ends at the entry with a null name. Names are padded to eight columns so
    // that the summaries line up.
    for (const Command* c = kCommands; c->name; ++c) fprintf(out, "  %-8s %s\n", c->name, c->summary);
    fputs("\n'tessaly COMMAND --help' describes one command.\n"
          "--trace sends the demo's trace lines (script steps, loads) to stderr.\n"
          "--version prints the version, the graphics devices and the libraries it was built with.\n",
          out);
}

int Run(int argc, char** argv) {
    // These registrations come before any dispatch, so commands, --version and playing all find
    // them done.
    LinkEffectInstances();
    D3DReference::RegisterDevice();
    D3DGl::RegisterDevice();
    int first = 1;
    // Leading --trace words may repeat; first ends on the word that decides what the run does, or
    // equals argc when none is left, hence the bounds check in each test below.
    while (first < argc && strcmp(argv[first], "--trace") == 0) {
        SetTraceSink(StderrTraceSink);
        ++first;
    }
    if (first < argc && (strcmp(argv[first], "--help") == 0 || strcmp(argv[first], "-h") == 0)) {
        PrintProgramHelp(stdout);
        return 0;
    }
    if (first < argc && strcmp(argv[first], "--version") == 0) {
        PrintVersion(stdout);
        return 0;
    }
    if (first < argc) {
        if (const Command* command = FindCommand(argv[first])) {
            // The command sees itself as argument 0. For "tessaly --trace bench x", argc is 4 and
            // first is 2, so it gets 2 arguments starting at "bench".
            const int commandArgc = argc - first;
            char** commandArgv = argv + first;
            // Help is answered here, before the command's run function is called.
            if (WantsHelp(commandArgc, commandArgv)) {
                fputs(command->usage, stdout);
                return 0;
            }
            return command->run(commandArgc, commandArgv);
        }
        if (IsUnknownCommand(argc, argv, first)) {
            // The nearest name can be null here: IsUnknownCommand also says yes to a word that
            // resembles nothing but has another plain word after it.
            if (const Command* nearest = NearestCommand(argv[first])) {
                fprintf(stderr, "tessaly: unknown command '%s' (did you mean '%s'?)\n", argv[first], nearest->name);
            } else {
                fprintf(stderr, "tessaly: unknown command '%s' (see tessaly --help)\n", argv[first]);
            }
            return 2;
        }
    }
    PlayOptions options;
    // Parsing starts again at index 1, not at first, so the parser also meets the --trace words
    // skipped above.
    if (ParsePlayOptions(argc, argv, 1, kAcceptStart | kAcceptWatch | kAcceptLoop | kAcceptNoVsync | kAcceptSize, "play", &options) != 0) return 2;
    if (options.trace) SetTraceSink(StderrTraceSink);
    // The demo's files are found from its own directory.
    const std::string directory = DemoDirectory(options);
    // Has to come before WinMain, whose start-up opens the demo's files.
    if (!EnterDiskDirectory(directory.c_str())) {
        fprintf(stderr, "tessaly: cannot enter the demo directory %s\n", directory.c_str());
        return 1;
    }
    // The result is not used, so playing goes on whatever the check finds.
    CheckDemoDirectory(directory.c_str(), "");
    return WinMain(options);
}

}  // namespace

int main(int argc, char** argv) {
    // Loads that can fail on their own catch running out of memory themselves; anywhere else
    // it ends the run with one line instead of an abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        fputs("tessaly: out of memory\n", stderr);
        return 1;
    }
}
