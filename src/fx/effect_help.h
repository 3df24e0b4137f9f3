#pragma once
// The help tables an effect shows when it does not describe its own commands.

#include <cstdint>

#include "fx/effect.h"

constexpr int32_t kBaseHelpEntries = 11;

extern const HelpEntry kBaseLoadHelp[kBaseHelpEntries];
extern const HelpEntry kBaseCommandHelp[kBaseHelpEntries];
