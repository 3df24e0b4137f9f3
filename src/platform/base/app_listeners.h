#pragma once
// Where window messages go. The window delivers key presses and activation changes to the
// listeners registered here; the script runtime registers its own while a script is loaded.

#include <cstdint>

#include "platform/base/virtual_keys.h"

class KeyListener {
public:
    // key: the virtual-key code; systemKey: 1 for system keys (Alt combinations), else 0.
    virtual void OnKeyDown(uint32_t key, int systemKey) = 0;
    virtual void OnKeyUp(uint32_t key, int systemKey) = 0;

protected:
    ~KeyListener() = default;
};

class AppStateListener {
public:
    virtual void OnActivate(bool active) = 0;
    virtual void OnDisplayChange() = 0;

protected:
    ~AppStateListener() = default;
};

void SetKeyListener(KeyListener* listener);
void SetAppStateListener(AppStateListener* listener);
KeyListener* GetKeyListener();
AppStateListener* GetAppStateListener();
