/*
 * Turns an SDL key symbol into the virtual-key code used by the key events of the main window and
 * the canvas window. Letters, digits and F1 to F12 are computed by their offset in a contiguous
 * range; other keys are looked up in a table.
 */
#include <SDL.h>

#include "platform/window/main_window.h"

namespace {

// Virtual-key codes of the keys that have no letter or digit of their own.
struct KeyPair {
    SDL_Keycode symbol;
    uint32_t virtualKey;
};

// Several symbols may share a code, such as both Shift keys with 16, so a code does not lead back
// to one key.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},      {SDLK_RETURN, 13},     {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},    {SDLK_RSHIFT, 16},  {SDLK_LCTRL, 17},      {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},      {SDLK_RALT, 18},    {SDLK_PAUSE, 19},      {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},    {SDLK_SPACE, 32},   {SDLK_PAGEUP, 33},     {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},       {SDLK_HOME, 36},    {SDLK_LEFT, 37},       {SDLK_UP, 38},
    {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},    {SDLK_INSERT, 45},     {SDLK_DELETE, 46},
    {SDLK_KP_0, 96},      {SDLK_KP_1, 97},    {SDLK_KP_2, 98},       {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},     {SDLK_KP_5, 101},   {SDLK_KP_6, 102},      {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},     {SDLK_KP_9, 105},   {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109}, {SDLK_KP_PERIOD, 110}, {SDLK_KP_DIVIDE, 111},
};

constexpr uint32_t kVirtualKeyA = 'A';
constexpr uint32_t kVirtualKey0 = '0';
constexpr uint32_t kVirtualKeyF1 = 112;
constexpr int kFunctionKeys = 12;

}  // namespace

uint32_t VirtualKeyFromSymbol(int32_t symbol) {
    // SDL names letters by their lower-case symbol: SDLK_c is 2 past SDLK_a and gives 'A' + 2 =
    // 67.
    if (symbol >= SDLK_a && symbol <= SDLK_z) return kVirtualKeyA + static_cast<uint32_t>(symbol - SDLK_a);
    if (symbol >= SDLK_0 && symbol <= SDLK_9) return kVirtualKey0 + static_cast<uint32_t>(symbol - SDLK_0);
    // F10 gives 112 + 9 = 121.
    if (symbol >= SDLK_F1 && symbol < SDLK_F1 + kFunctionKeys) {
        return kVirtualKeyF1 + static_cast<uint32_t>(symbol - SDLK_F1);
    }
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.symbol == symbol) return pair.virtualKey;
    }
    // DeliverKey drops a key with this result.
    return 0;
}
