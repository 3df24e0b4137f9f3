#pragma once
// The program's effect instances live in one translation unit, so they are constructed in
// one fixed order. The program calls this once at start-up; the call also keeps the
// instances' unit in the link (nothing else refers to the objects by name).
// Returns the number of effects in the program's registry.

#include <cstdint>

int32_t LinkEffectInstances();
