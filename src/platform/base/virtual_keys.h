#pragma once
// Virtual-key codes, the numbering key listeners receive and the demo's keys are written in.
// Letters and digits are their own upper-case character ('A'..'Z', '0'..'9').

#include <cstdint>

constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyTab = 9;
constexpr uint32_t kKeyEnter = 13;
constexpr uint32_t kKeyShift = 16;
constexpr uint32_t kKeyControl = 17;
constexpr uint32_t kKeyAlt = 18;
constexpr uint32_t kKeyPause = 19;
constexpr uint32_t kKeyCapsLock = 20;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyPageUp = 33;
constexpr uint32_t kKeyPageDown = 34;
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyUp = 38;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDown = 40;
constexpr uint32_t kKeyInsert = 45;
constexpr uint32_t kKeyDelete = 46;
constexpr uint32_t kKey0 = '0';
constexpr uint32_t kKeyA = 'A';
constexpr uint32_t kKeyNumpad0 = 96;  // the keypad digits follow in order
constexpr uint32_t kKeyMultiply = 106;
constexpr uint32_t kKeyAdd = 107;
constexpr uint32_t kKeySubtract = 109;
constexpr uint32_t kKeyDecimal = 110;
constexpr uint32_t kKeyDivide = 111;
constexpr uint32_t kKeyF1 = 112;  // F2..F12 follow in order
constexpr uint32_t kKeyF4 = 115;
