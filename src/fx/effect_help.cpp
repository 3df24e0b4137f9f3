/*
 * Holds the generic syntax and description pairs that Effect's own GetLoadHelp and GetCommandHelp
 * hand out for classes that do not override them.
 */
#include "fx/effect_help.h"

// The getters report kBaseHelpEntries as the length, so a row dropped here would still be counted
// and would hold null strings, while a twelfth would not compile.
const HelpEntry kBaseLoadHelp[kBaseHelpEntries] = {
    {"DEFAULT 1", "default load 1"},   {"DEFAULT 2", "default load 2"},
    {"DEFAULT 3", "default load 3"},   {"DEFAULT 4", "default load 4"},
    {"DEFAULT 5", "default load 5"},   {"DEFAULT 6", "default load 6"},
    {"DEFAULT 7", "default load 7"},   {"DEFAULT 8", "default load 8"},
    {"DEFAULT 9", "default load 9"},   {"DEFAULT 10", "default load 10"},
    {"DEFAULT 11", "default load 11"},
};

const HelpEntry kBaseCommandHelp[kBaseHelpEntries] = {
    {"DEFAULT 1", "default command 1"},   {"DEFAULT 2", "default command 2"},
    {"DEFAULT 3", "default command 3"},   {"DEFAULT 4", "default command 4"},
    {"DEFAULT 5", "default command 5"},   {"DEFAULT 6", "default command 6"},
    {"DEFAULT 7", "default command 7"},   {"DEFAULT 8", "default command 8"},
    {"DEFAULT 9", "default command 9"},   {"DEFAULT 10", "default command 10"},
    {"DEFAULT 11", "default command 11"},
};
