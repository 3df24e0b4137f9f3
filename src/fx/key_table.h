#pragma once
// The keys the demo reacts to. A press counts when the key is released and stays latched
// until it is consulted, so a press made between two frames (or while the demo was inactive)
// acts on the next frame, once.

#include <cstdint>

#include "platform/base/app_listeners.h"

class KeyTable final : public KeyListener {
public:
    static constexpr uint32_t kKeyCount = 256;

    // The table the script runtime registers while a script is loaded.
    static KeyTable& Program();

    void OnKeyDown(uint32_t key, int systemKey) override;
    void OnKeyUp(uint32_t key, int systemKey) override;

    // True once per press: consumes the latch.
    bool WasPressed(uint32_t key);
    bool IsDown(uint32_t key) const;
    // True when a press waits to be consulted; leaves it latched.
    bool IsLatched(uint32_t key) const;
    void Clear();

private:
    uint8_t down_[kKeyCount] = {};
    int32_t pressed_[kKeyCount] = {};
};
