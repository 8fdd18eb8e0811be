/*
 * Keeps one developer-menu list, reached through a static pointer that the constructor sets and
 * the destructor clears. Each update closes an empty list and runs a requested clear. It also
 * closes the list on a Start press or the toggle combination on pad 0.
 */
#include "engine/tools/elDebugMenuManager.h"

#include <new>

#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"

namespace {

elInputDevice* padZero() {
    elInputManager* input = elInputManager::getInstance();
    return input ? input->getDevice(0) : nullptr;
}

}  // namespace

elDebugMenuManager* elDebugMenuManager::ensure() {
    // The constructor stores itself in s_instance, so nothing is kept here; if allocation fails
    // the result stays null.
    if (!s_instance) new (std::nothrow) elDebugMenuManager();
    return s_instance;
}

elDebugMenuManager::elDebugMenuManager() {
    s_instance = this;
    update();
}

elDebugMenuManager::~elDebugMenuManager() {
    clear();
    if (s_instance == this) s_instance = nullptr;
}

void elDebugMenuManager::update() {
    if (menus_.empty()) closed_ = 1;
    if (clearRequested_) {
        clear();
        clearRequested_ = 0;
    }
    elInputDevice* pad = padZero();
    if ((pad && pad->isPressed(elInputButton::start)) || isToggleCombo()) closed_ = 1;
}

bool elDebugMenuManager::isToggleCombo() {
    elInputDevice* pad = padZero();
    if (!pad) return false;
    const bool downHeld = pad->isDown(elInputButton::down);
    return (downHeld && pad->isPressed(elInputButton::start)) ||
           (!downHeld && pad->isPressed(elInputButton::rightStick));
}

void elDebugMenuManager::clear() {
    while (!menus_.empty()) {
        delete menus_.back();
        menus_.pop_back();
    }
    current_ = 0;
    closed_ = 1;
}
