/*
 * Keeps two flags per key code, one for held now and one for a release not yet consulted; codes of
 * 256 and up are ignored or answered with false.
 */
#include "fx/key_table.h"

namespace {
constinit KeyTable g_programKeys;
}

KeyTable& KeyTable::Program() { return g_programKeys; }

void KeyTable::OnKeyDown(uint32_t key, int) {
    if (key < kKeyCount) down_[key] = 1;
}

void KeyTable::OnKeyUp(uint32_t key, int) {
    if (key >= kKeyCount) return;
    down_[key] = 0;
    // A flag, not a count: two releases before WasPressed asks act once.
    pressed_[key] = 1;
}

bool KeyTable::WasPressed(uint32_t key) {
    if (key >= kKeyCount || !pressed_[key]) return false;
    pressed_[key] = 0;
    return true;
}

bool KeyTable::IsDown(uint32_t key) const { return key < kKeyCount && down_[key]; }

bool KeyTable::IsLatched(uint32_t key) const { return key < kKeyCount && pressed_[key]; }

void KeyTable::Clear() {
    for (uint32_t i = 0; i < kKeyCount; ++i) {
        down_[i] = 0;
        pressed_[i] = 0;
    }
}
