#pragma once
// `tessaly help [TOPIC]`: the authors' reference (the pages of docs/) and any effect's own
// help tables, on the terminal.

extern const char kHelpUsage[];

int RunHelpCommand(int argc, char** argv);
