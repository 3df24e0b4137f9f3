/*
 * Translates SDL key symbols into virtual-key codes, by offset where both sides run in sequence
 * and by table search for the rest.
 */
#include <SDL.h>

#include "platform/base/virtual_keys.h"
#include "platform/window/main_window.h"

namespace {

// Virtual-key codes of the keys that have no letter or digit of their own.
struct KeyPair {
    SDL_Keycode symbol;
    uint32_t virtualKey;
};

// Left and right modifiers share one code, as do both Enter keys. The keypad digits are listed
// singly because SDL places SDLK_KP_0 after SDLK_KP_9, so an offset from it would fail.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, kKeyBackspace},
    {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyEnter},
    {SDLK_KP_ENTER, kKeyEnter},
    {SDLK_LSHIFT, kKeyShift},
    {SDLK_RSHIFT, kKeyShift},
    {SDLK_LCTRL, kKeyControl},
    {SDLK_RCTRL, kKeyControl},
    {SDLK_LALT, kKeyAlt},
    {SDLK_RALT, kKeyAlt},
    {SDLK_PAUSE, kKeyPause},
    {SDLK_CAPSLOCK, kKeyCapsLock},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, kKeySpace},
    {SDLK_PAGEUP, kKeyPageUp},
    {SDLK_PAGEDOWN, kKeyPageDown},
    {SDLK_END, kKeyEnd},
    {SDLK_HOME, kKeyHome},
    {SDLK_LEFT, kKeyLeft},
    {SDLK_UP, kKeyUp},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_DOWN, kKeyDown},
    {SDLK_INSERT, kKeyInsert},
    {SDLK_DELETE, kKeyDelete},
    {SDLK_KP_0, kKeyNumpad0},
    {SDLK_KP_1, kKeyNumpad0 + 1},
    {SDLK_KP_2, kKeyNumpad0 + 2},
    {SDLK_KP_3, kKeyNumpad0 + 3},
    {SDLK_KP_4, kKeyNumpad0 + 4},
    {SDLK_KP_5, kKeyNumpad0 + 5},
    {SDLK_KP_6, kKeyNumpad0 + 6},
    {SDLK_KP_7, kKeyNumpad0 + 7},
    {SDLK_KP_8, kKeyNumpad0 + 8},
    {SDLK_KP_9, kKeyNumpad0 + 9},
    {SDLK_KP_MULTIPLY, kKeyMultiply},
    {SDLK_KP_PLUS, kKeyAdd},
    {SDLK_KP_MINUS, kKeySubtract},
    {SDLK_KP_PERIOD, kKeyDecimal},
    {SDLK_KP_DIVIDE, kKeyDivide},
};

// SDL numbers F1 to F12 in one run; F13 starts elsewhere, so a larger count would take other keys
// for function keys.
constexpr int kFunctionKeys = 12;

}  // namespace

// Returns 0 for a key without a code, which DeliverKey takes as a reason to send nothing.
uint32_t VirtualKeyFromSymbol(int32_t symbol) {
    // SDL names letter keys by their lower-case character, with or without Shift: SDLK_c gives
    // kKeyA + 2.
    if (symbol >= SDLK_a && symbol <= SDLK_z) return kKeyA + static_cast<uint32_t>(symbol - SDLK_a);
    if (symbol >= SDLK_0 && symbol <= SDLK_9) return kKey0 + static_cast<uint32_t>(symbol - SDLK_0);
    if (symbol >= SDLK_F1 && symbol < SDLK_F1 + kFunctionKeys) {
        return kKeyF1 + static_cast<uint32_t>(symbol - SDLK_F1);
    }
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.symbol == symbol) return pair.virtualKey;
    }
    return 0;
}
