#pragma once

#include "game/core/gaState.h"

// The front end's state manager: owns the menu states that run outside a level, loads and
// releases the resources they share and prepares the game views when the loading screen brings
// the game into the front end.
class gaFEManager : public gaStateManager {
public:
    static gaFEManager* ensure();
    static gaFEManager* get() { return s_instance; }

    // Creates and registers the front end's states.
    gaFEManager();
    ~gaFEManager() override;

    void loadResources() override;
    void releaseResources() override;
    void prepareViews() override;

private:
    void createFrontEndStates();

    static inline gaFEManager* s_instance = nullptr;
};

// Makes the front end the game core's: its manager through the core's factory, and the save
// game screen. Called once by the executable before the game starts.
void gaRegisterFrontEnd();
