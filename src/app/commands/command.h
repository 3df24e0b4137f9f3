#pragma once
// The tessaly program is one executable with subcommands: `tessaly COMMAND [options] [args]`.
// Each command returns the process exit status (0 success) and prints a one-line reason on
// stderr when it fails.

struct Command {
    const char* name;     // the word after "tessaly"
    const char* summary;  // one line for `tessaly --help`
    const char* usage;    // the whole text of `tessaly COMMAND --help`
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

// Every command of the program, ended by an entry with a null name.
extern const Command kCommands[];

const Command* FindCommand(const char* name);

// The command a mistyped word most likely meant (at most two letters off), or null.
const Command* NearestCommand(const char* word);

// Prints "tessaly COMMAND: <reason>" on stderr and returns the failing exit status.
int CommandFailed(const char* commandName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// True when any argument is --help or -h.
bool WantsHelp(int argc, char** argv);
