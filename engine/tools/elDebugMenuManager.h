#pragma once

#include <cstdint>
#include <vector>

// A developer menu. This game adds none; the list only knows how to delete one.
class elDebugMenu {
public:
    virtual ~elDebugMenu() = default;
};

// The list of developer menus that pad 0 opens and closes. The game makes it at start-up; it
// stays empty and closed in this game.
class elDebugMenuManager {
public:
    // Makes the list on the first call.
    static elDebugMenuManager* ensure();
    static elDebugMenuManager* get() { return s_instance; }

    // Runs one update at once, which closes the empty list.
    elDebugMenuManager();
    virtual ~elDebugMenuManager();
    elDebugMenuManager(const elDebugMenuManager&) = delete;
    elDebugMenuManager& operator=(const elDebugMenuManager&) = delete;

    void update();
    // On pad 0: Start newly pressed while the d-pad's down is held, or the right stick clicked
    // while down is not held.
    static bool isToggleCombo();
    // Deletes the menus, last first, and closes the list.
    void clear();

    bool isClosed() const { return closed_ != 0; }
    int32_t menuCount() const { return static_cast<int32_t>(menus_.size()); }

private:
    static inline elDebugMenuManager* s_instance = nullptr;

    std::vector<elDebugMenu*> menus_;
    int32_t current_ = 0;
    uint8_t clearRequested_ = 0;
    uint8_t closed_ = 0;
};
