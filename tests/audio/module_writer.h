#pragma once
// Writes tiny tracker modules in the four formats the demo may play: one looping square-wave
// sample, one pattern per order with a note on its first row, rows of a known length.

#include <cstdint>
#include <vector>

enum class ModuleFormat { Mod, S3m, Xm, It };

struct SongShape {
    int orders = 2;   // order i plays pattern i
    int speed = 1;    // ticks per row
    int tempo = 250;  // beats per minute: a tick lasts 2.5 / tempo seconds
    int voices = 1;   // IT only: channels playing a note on every row (a busier song)
};

// Every pattern has this many rows (the fixed count of MOD and S3M).
constexpr int kModuleRows = 64;

std::vector<uint8_t> WriteModule(ModuleFormat format, const SongShape& shape);
const char* ModuleFormatName(ModuleFormat format);
